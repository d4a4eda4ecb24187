/*
 * Offers the products that stand both in the game's product table and in a local price list, and
 * answers purchases after asking the player. Both public calls start from findOffers, which reads
 * the price list again each time, so buy needs no earlier fetchProductInformation and an edited
 * price counts at the next call. Answers are a code with a small JSON document, whose text is
 * empty on failure.
 */
#include "platform/desktop/SandboxStore.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <sstream>

#include "framework/ZunConfig.h"
#include "framework/ZunJson.h"

namespace {

// Gives empty text for a non-object, a missing member or a value that is not a string, so callers
// test only for empty. The explicit length keeps text after an embedded NUL.
std::string stringMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject())
        return "";
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return "";
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// Joins the two sources in the order of the product table. offers is cleared first, so after an
// early failure it is empty and not left from before.
bool SandboxStore::findOffers(std::vector<Offer>& offers) {
    offers.clear();
    std::string text;
    if (!readFile(_pricesFile, text)) {
        _log("store: the sandbox price list is missing");
        return false;
    }
    rapidjson::Document prices;
    if (!parseJson(text, prices) || !prices.IsObject() || !prices.HasMember("products") ||
        !prices["products"].IsObject()) {
        _log("store: the sandbox price list is not a JSON object with \"products\"");
        return false;
    }
    // A reference into prices, which must therefore live until the loop below is done.
    const rapidjson::Value& priced = prices["products"];

    const rapidjson::Document& table = ZunConfig::storeIap;
    std::string storeType = std::to_string(ZunConfig::getInstance()->getStoreType());
    if (!table.IsObject())
        return false;
    // The table is keyed by the store type as text: type 3 would look up the member "3".
    auto products = table.FindMember(storeType.c_str());
    if (products == table.MemberEnd() || !products->value.IsArray()) {
        _log("store: the product table has no products for store type " + storeType);
        return false;
    }
    for (const rapidjson::Value& product : products->value.GetArray()) {
        std::string id = stringMember(product, "id");
        if (id.empty())
            continue;
        auto entry = priced.FindMember(id.c_str());
        std::string price =
            entry == priced.MemberEnd() ? std::string() : stringMember(entry->value, "price");
        // Also covers an id absent from the price list, so past this test entry is known to point
        // at a member.
        if (price.empty()) {
            _log("store: no sandbox price for " + id + "; not offered");
            continue;
        }
        // The title comes from the price list, else from the product table, else it is the id
        // itself, so an offer always has one to show.
        std::string title = stringMember(entry->value, "title");
        if (title.empty())
            title = stringMember(product, "title");
        if (title.empty())
            title = id;
        offers.push_back({id, title, price});
    }
    return !offers.empty();
}

StoreAnswer SandboxStore::fetchProductInformation() {
    std::vector<Offer> offers;
    if (!findOffers(offers))
        return {StoreCodes::kUnavailable, ""};
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("products");
    writer.StartArray();
    for (const Offer& o : offers) {
        writer.StartObject();
        writer.Key("title");
        writer.String(o.title.c_str());
        writer.Key("price");
        writer.String(o.price.c_str());
        writer.Key("identifier");
        writer.String(o.identifier.c_str());
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return {StoreCodes::kProducts, buffer.GetString()};
}

StoreAnswer SandboxStore::buy(const std::string& identifier) {
    std::vector<Offer> offers;
    // The result can be ignored: on failure offers is empty and the search below finds nothing.
    findOffers(offers);
    // Points into offers, which must not change until the dialog has been built. If an identifier
    // occurs twice, the last one is taken.
    const Offer* offer = nullptr;
    for (const Offer& o : offers) {
        if (o.identifier == identifier)
            offer = &o;
    }
    if (!offer) {
        _log("store: purchase of a product that is not offered refused");
        return {StoreCodes::kFailed, ""};
    }
    int clicked = _dialogs.ask("Sandbox store",
                               "Buy \"" + offer->title + "\" for " + offer->price +
                                   "?\nThis is the sandbox store: nothing is charged.",
                               "Cancel,Buy");
    // Buttons count from 0 in the order given, so 1 is "Buy"; every other answer is treated as a
    // cancelled purchase.
    if (clicked != 1)
        return {StoreCodes::kFailed, ""};
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("identifier");
    writer.String(identifier.c_str(), static_cast<rapidjson::SizeType>(identifier.size()));
    writer.EndObject();
    return {StoreCodes::kPurchased, buffer.GetString()};
}
