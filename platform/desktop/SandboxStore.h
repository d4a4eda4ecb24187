#pragma once

// A store that sells for nothing, for playing and testing on the desktop. Its products are
// those of the product table for the current store type; their display prices (and titles)
// come from a local file:
//   {"products": {"<identifier>": {"price": "0,99 €", "title": "500 coins"}, ...}}
// A product without a price there is not offered. A purchase is confirmed by the player in a
// native dialog with the buttons "Cancel" and "Buy".

#include <string>

#include "framework/ResultCodes.h"
#include "platform/desktop/NativeDialogs.h"

namespace StoreCodes {
inline constexpr int kUnavailable = ResultCode::StoreUnavailable;
inline constexpr int kProducts = ResultCode::StoreProducts;
inline constexpr int kPurchased = ResultCode::Purchased;
inline constexpr int kFailed = ResultCode::PurchaseFailed;
}  // namespace StoreCodes

struct StoreAnswer {
    int code = 0;
    std::string data;
};

class SandboxStore {
public:
    SandboxStore(std::string pricesFile, NativeDialogs& dialogs, NativeDialogs::Log log)
        : _pricesFile(std::move(pricesFile)), _dialogs(dialogs), _log(std::move(log)) {}

    // -131 with the product document, or -130 when no product can be offered.
    StoreAnswer fetchProductInformation();
    // -136 when the player confirms, -137 when cancelled or the identifier is not offered.
    StoreAnswer buy(const std::string& identifier);

private:
    struct Offer {
        std::string identifier;
        std::string title;
        std::string price;
    };
    bool findOffers(std::vector<Offer>& offers);

    std::string _pricesFile;
    NativeDialogs& _dialogs;
    NativeDialogs::Log _log;
};
