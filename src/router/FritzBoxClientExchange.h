#pragma once

// The client's private parts shared by its two source files.
#include "router/FritzBoxClient.h"
#include "router/HTTPReplyReader.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace rz {

// What one request ended with: a failure before any HTTP response, or the response.
struct FritzBoxClient::Outcome {
    std::optional<QString> failure;
    int status = 0;
    QByteArray body;
    bool loginRefused = false;  // the router refused our digest answer

    static Outcome failed(QString message)
    {
        Outcome outcome;
        outcome.failure = std::move(message);
        return outcome;
    }
};

// One request on its way, with its one digest retry and its two timers. Each try has a
// connection and a reader of its own.
struct FritzBoxClient::Exchange {
    quint64 id = 0;
    QByteArray method;
    QUrl url;
    Headers headers;
    QByteArray body;
    qsizetype limit = 0;
    std::function<void(Outcome)> finished;

    QPointer<QTcpSocket> socket;
    std::optional<HTTPReplyReader> reader;
    QTimer idle;
    QTimer whole;
    bool digestAnswered = false;
};

} // namespace rz
