import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Overview
import ReziziRiza.Testing

// The overview page at 1280 × 800 and the tray panel idle, ringing and connected with a
// waiting and a held party, light and dark, with the presentation's sample data; and the tray
// icons of every state with and without a count.
ScreenshotTestCase {
    name: "OverviewScreenshots"

    OverviewView {
        id: page
        width: 1280
        height: 800
        visible: false
    }

    Pane {
        id: trayHost
        padding: 0
        visible: false
        MenuBarView {
            id: panel
        }
    }

    function placed(item) {
        for (let p = item; p; p = p.parent)
            waitForItemPolished(p)
    }

    function test_overview() {
        Harness.phone.reset()
        Harness.phone.setRegistration("registered")
        page.visible = true
        page.model.refresh()
        placed(findChild(page, "cards"))
        shoot(page, "uebersicht")
        page.visible = false
    }

    function test_trayPanel_data() {
        return [
            { tag: "tray-ruhe", call: "" },
            { tag: "tray-klingelt", call: "ringing" },
            { tag: "tray-gespraech", call: "connected", parties: true },
        ]
    }
    function test_trayPanel(data) {
        Harness.phone.reset()
        Harness.phone.setRegistration("registered")
        if (data.call !== "")
            Harness.phone.setCall(data.call, "030 23125499", "Praxis Dr. Lindner")
        if (data.parties) {
            Harness.phone.setWaitingCaller("0171 5550123", "Jonas Weber")
            Harness.phone.setHeldCall("089 4455667", "Sabine Krüger", false, 95)
        }
        trayHost.visible = true
        placed(findChild(panel, "quickField"))
        shoot(panel, data.tag)
        trayHost.visible = false
        Harness.phone.reset()
    }

    function test_trayIcons() {
        verify(Harness.shootTrayIcons())
    }
}
