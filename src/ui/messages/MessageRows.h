#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QtQml/qqml.h>

namespace rz {

// The rows of the messages page as one list, so that one view makes only the rows it shows:
// the voice messages the search keeps, then — while the router's section is shown — the
// router's messages the search keeps. Every row says its section ("voice" or "box") and
// carries the roles the page's rows read, by name from its own list; a role its list does
// not have reads as empty or false. Row insertions, removals and changes of either list are
// passed on as such (shifted by the rows before them); anything else resets the whole list.
class MessageRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* voiceMessages READ voiceMessages WRITE setVoiceMessages NOTIFY voiceMessagesChanged)
    Q_PROPERTY(QAbstractItemModel* boxMessages READ boxMessages WRITE setBoxMessages NOTIFY boxMessagesChanged)
    Q_PROPERTY(bool showBox READ showBox WRITE setShowBox NOTIFY showBoxChanged)
    // The rows of each section; the router's count is 0 while its section is hidden.
    Q_PROPERTY(int voiceCount READ voiceCount NOTIFY countsChanged)
    Q_PROPERTY(int boxCount READ boxCount NOTIFY countsChanged)
public:
    enum Role {
        sectionRole = Qt::UserRole + 1,
        idRole,
        numberRole,
        titleRole,
        isNewRole,
        loadingRole,
        transcribingRole,
        transcriptRole,
        hasTranscriptRole,
        fileUrlRole,
    };

    explicit MessageRows(QObject* parent = nullptr);

    QAbstractItemModel* voiceMessages() const { return voice_.model; }
    void setVoiceMessages(QAbstractItemModel* model);
    QAbstractItemModel* boxMessages() const { return box_.model; }
    void setBoxMessages(QAbstractItemModel* model);
    bool showBox() const { return showBox_; }
    void setShowBox(bool on);
    int voiceCount() const { return voice_.count; }
    int boxCount() const { return showBox_ ? box_.count : 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void voiceMessagesChanged();
    void boxMessagesChanged();
    void showBoxChanged();
    void countsChanged();

private:
    struct Source {
        QPointer<QAbstractItemModel> model;
        QList<QMetaObject::Connection> connections;
        QHash<int, int> roles;  // our role → the list's role of the same name
        int count = 0;
    };

    void attach(Source& source, QAbstractItemModel* model);
    // Where the source's rows begin in this list, and whether they are shown.
    int offset(const Source& source) const { return &source == &voice_ ? 0 : voice_.count; }
    bool shown(const Source& source) const { return &source == &voice_ || showBox_; }
    void inserted(Source& source, int first, int last);
    void removed(Source& source, int first, int last);
    void changed(Source& source, int first, int last, const QList<int>& roles);
    void resetAll();

    Source voice_;
    Source box_;
    bool showBox_ = false;
};

} // namespace rz
