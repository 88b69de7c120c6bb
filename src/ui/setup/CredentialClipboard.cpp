/*
 * Puts a value on the clipboard, remembers it and starts a single-shot timer. When that fires, the
 * clipboard is emptied only if its text still equals the remembered value, which is forgotten in
 * either case.
 */
#include "ui/setup/CredentialClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace rz {

CredentialClipboard::CredentialClipboard(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(60'000);
    connect(&timer_, &QTimer::timeout, this, &CredentialClipboard::clearIfStillOurs);
}

void CredentialClipboard::setClearAfter(int milliseconds)
{
    if (milliseconds == timer_.interval())
        return;
    // On a running timer this starts the wait over with the new length.
    timer_.setInterval(milliseconds);
    emit clearAfterChanged();
}

void CredentialClipboard::copy(const QString& value)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(value);
    copied_ = value;
    // Starting a running timer restarts it, so a second copy gets the full time again, and only
    // the latest value is compared at the end.
    timer_.start();
}

void CredentialClipboard::clearIfStillOurs()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!copied_.isEmpty() && clipboard->text() == copied_)
        clipboard->clear();
    copied_.clear();
}

} // namespace rz
