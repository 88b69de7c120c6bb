/*
 * Opens a mail draft by starting one of two helper programs found on PATH. The first choice takes
 * the draft as separate arguments, including the attachment; if it is missing or does not start,
 * the draft is turned into a mailto: link for the second. The link carries no attachment, so the
 * file is then shown to the user instead.
 */
#include "platform/desktop/XdgMailComposer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace rz {

namespace {

// True means only that the program was started; what it does with the draft is not known here. Its
// standard input is the null device, so it cannot read from this program's input.
bool startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

QString encoded(const QString& value)
{
    // Everything but the unreserved characters: no value can end the field or add another.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Only a reference is kept, so `files` must outlive this object.
XdgMailComposer::XdgMailComposer(FileReveal& files) : files_(files) {}

QStringList XdgMailComposer::xdgEmailArguments(const MailDraft& draft)
{
    // Each value is an argument of its own, so spaces and quotes need no escaping. An empty
    // subject or body still takes its place; otherwise the next option would be read as its value.
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), draft.subject, QStringLiteral("--body"),
                          draft.body};
    if (!draft.attachment.isEmpty())
        arguments << QStringLiteral("--attach") << draft.attachment;
    if (!draft.recipient.isEmpty())
        arguments << draft.recipient;
    return arguments;
}

QString XdgMailComposer::mailtoLink(const MailDraft& draft)
{
    // A subject "a&b" becomes "a%26b". An empty recipient leaves "mailto:?subject=…".
    return QStringLiteral("mailto:") + encoded(draft.recipient) + QStringLiteral("?subject=") + encoded(draft.subject)
        + QStringLiteral("&body=") + encoded(draft.body);
}

MailComposer::Result XdgMailComposer::compose(const MailDraft& draft)
{
    QString email = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!email.isEmpty() && startDetached(email, xdgEmailArguments(draft)))
        return Result::opened;
    QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !startDetached(opener, {mailtoLink(draft)}))
        return Result::unavailable;
    // Shown only once the link's program has started, so a failed attempt opens no file manager.
    if (!draft.attachment.isEmpty())
        files_.show(draft.attachment);
    return Result::openedWithoutAttachment;
}

} // namespace rz
