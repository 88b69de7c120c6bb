#pragma once

// The client's private parts shared by its two source files.
#include "router/FritzBoxClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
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

// One request on its way, with its one digest retry and its two timers.
struct FritzBoxClient::Exchange {
    QByteArray method;
    QNetworkRequest request;
    QByteArray body;
    qsizetype limit = 0;
    std::function<void(Outcome)> finished;

    QPointer<QNetworkReply> reply;
    QByteArray received;
    QTimer idle;
    QTimer whole;
    bool digestAnswered = false;
    bool timedOut = false;
    bool tooLarge = false;
};

} // namespace rz
