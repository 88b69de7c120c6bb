#pragma once

#include "media/base/SIPError.h"

#include <QList>

#include <functional>
#include <memory>
#include <utility>

namespace rz {

// Loads the items of a router's list strictly one after the other (the router answers one
// request at a time well, many at once badly), gathering what each gives. The first
// failure ends the whole load and drops what was gathered. Exactly one of `done` and
// `failed` is called, unless the client under way is ended.
//
// The load lives in the callbacks of the request under way and in nothing else: a refusal
// that drops one callback keeps the load through the other, and an ended client frees it.
template <typename Item, typename Piece>
class OneAfterAnother : public std::enable_shared_from_this<OneAfterAnother<Item, Piece>> {
public:
    using Pieces = QList<Piece>;
    using OnPieces = std::function<void(Pieces)>;
    using OnFailure = std::function<void(const SIPError&)>;
    // Loads one item; calls one of the two later, from the client's callbacks.
    using LoadOne = std::function<void(const Item& item, OnPieces done, OnFailure failed)>;

    static void run(QList<Item> items, LoadOne loadOne, OnPieces done, OnFailure failed)
    {
        std::shared_ptr<OneAfterAnother> load(
            new OneAfterAnother(std::move(items), std::move(loadOne), std::move(done), std::move(failed)));
        load->next();
    }

private:
    OneAfterAnother(QList<Item> items, LoadOne loadOne, OnPieces done, OnFailure failed)
        : items_(std::move(items)), loadOne_(std::move(loadOne)), done_(std::move(done)), failed_(std::move(failed))
    {
    }

    void next()
    {
        if (next_ == items_.size()) {
            auto done = std::move(done_);
            return done(std::move(gathered_));
        }
        const Item& item = items_.at(next_++);
        auto self = this->shared_from_this();
        loadOne_(
            item,
            [self](Pieces pieces) {
                self->gathered_ += std::move(pieces);
                self->next();
            },
            [self](const SIPError& error) {
                auto failed = std::move(self->failed_);
                if (failed)
                    failed(error);
            });
    }

    QList<Item> items_;
    qsizetype next_ = 0;
    Pieces gathered_;
    LoadOne loadOne_;
    OnPieces done_;
    OnFailure failed_;
};

} // namespace rz
