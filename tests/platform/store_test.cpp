/*
 * Checks the sandbox store, which combines a product table held in ZunConfig with a price file
 * named in the options. A test calls make(), registers a store delegate, then fetches the products
 * or buys one and pumps until onStoreResponse is recorded. numbers[0] of that answer is the result
 * code and texts[1] its JSON, while purchases are decided by dialog answers queued beforehand.
 */
#include <rapidjson/document.h>

#include <fstream>

#include "framework/ZunConfig.h"
#include "platform/desktop/SandboxStore.h"
#include "tests/framework/TestSettings.h"
#include "tests/platform/PlatformTestSupport.h"

using platformtest::Callback;
using platformtest::DesktopFixture;
using platformtest::pumpUntil;
using platformtest::RecordingDelegate;

namespace {

const char* kProductTable = R"({
  "1": [
    {"id": "p.coins1", "coins": 500, "energy": 5, "title": "Table title 1"},
    {"id": "p.coins2", "coins": 1100, "energy": 10},
    {"id": "p.unpriced", "coins": 1, "energy": 1}
  ],
  "2": [{"id": "other.store", "coins": 1}]
})";

// Each product has a title in just one of the two sources: p.coins1 in the table, p.coins2 here.
const char* kPrices = R"({"products": {
  "p.coins1": {"price": "0,99 €"},
  "p.coins2": {"price": "1,99 €", "title": "Sandbox title 2"},
  "other.store": {"price": "9,99 €"}
}})";

class StoreTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        ZunConfig::getInstance()->setKeys(testsettings::makeSettings());  // store type 1
        // storeIap is static and shared by all tests in the process, so TearDown empties it again.
        ZunConfig::storeIap.Parse(kProductTable);
        ASSERT_TRUE(ZunConfig::storeIap.IsObject());
        // Has to be set before make(), like the other options.
        options.storePricesFile = writableDir() + "store-sandbox.json";
        std::ofstream(options.storePricesFile) << kPrices;
    }
    void TearDown() override {
        ZunConfig::storeIap.SetObject();
        DesktopFixture::TearDown();
    }
    // Waits for exactly one answer and then clears the record, so that the next call on the same
    // delegate can count from zero again.
    Callback storeAnswer(RecordingDelegate& d) {
        EXPECT_TRUE(pumpUntil([&] { return d.count("onStoreResponse") == 1; }));
        auto answers = d.of("onStoreResponse");
        d.calls.clear();
        return answers.empty() ? Callback{} : answers[0];
    }
};

TEST_F(StoreTest, ProductInformationListsPricedProductsOfTheStoreTypeInTableOrder) {
    make();
    RecordingDelegate d;
    ZUNInterface::setStoreDelegate(&d);
    ZUNInterface::fetchProductInformation();
    Callback answer = storeAnswer(d);
    // -131 is the answer that carries a product list; without a price file it is -130.
    EXPECT_EQ(answer.numbers[0], -131);
    rapidjson::Document doc;
    doc.Parse(answer.texts[1].c_str());
    ASSERT_TRUE(doc.IsObject()) << answer.texts[1];
    const auto& products = doc["products"];
    // The table has three products for type 1, but the one without a price is left out.
    ASSERT_EQ(products.Size(), 2u);
    EXPECT_STREQ(products[0]["identifier"].GetString(), "p.coins1");
    EXPECT_STREQ(products[0]["price"].GetString(), "0,99 €");
    // The title comes from the table here and from the price file for p.coins2, whichever of them
    // has one.
    EXPECT_STREQ(products[0]["title"].GetString(), "Table title 1");
    EXPECT_STREQ(products[1]["identifier"].GetString(), "p.coins2");
    EXPECT_STREQ(products[1]["title"].GetString(), "Sandbox title 2");
}

TEST_F(StoreTest, MissingPriceListMeansTheStoreIsUnavailable) {
    options.storePricesFile = writableDir() + "missing.json";
    make();
    RecordingDelegate d;
    ZUNInterface::setStoreDelegate(&d);
    ZUNInterface::fetchProductInformation();
    EXPECT_EQ(storeAnswer(d).numbers[0], -130);
}

TEST_F(StoreTest, PurchaseIsConfirmedOrCancelledInTheDialog) {
    DesktopPlatformSide& platform = make();
    RecordingDelegate d;
    ZUNInterface::setStoreDelegate(&d);
    struct Case {
        std::vector<int> answers;  // queued dialog answers
        int code;
    };
    // 1 is the index of Buy and confirms with -136. Cancel (0), no queued answer at all, and -1
    // each end the purchase with -137.
    const Case cases[] = {{{1}, -136}, {{0}, -137}, {{}, -137}, {{-1}, -137}};
    for (const Case& c : cases) {
        for (int a : c.answers)
            platform.queueDialogAnswer(a);
        ZUNInterface::buy("p.coins2");
        Callback answer = storeAnswer(d);
        EXPECT_EQ(answer.numbers[0], c.code);
        // Only a confirmed purchase is expected to name its product in the JSON.
        if (c.code == -136) {
            rapidjson::Document doc;
            doc.Parse(answer.texts[1].c_str());
            ASSERT_TRUE(doc.IsObject());
            EXPECT_STREQ(doc["identifier"].GetString(), "p.coins2");
        }
    }
    const auto& shown = platform.dialogs().shownHeadless();
    // One dialog for each of the four cases, including the one with no answer queued.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Cancel", "Buy"}));
    EXPECT_NE(shown[0].message.find("Sandbox title 2"), std::string::npos);
    EXPECT_NE(shown[0].message.find("1,99 €"), std::string::npos);
}

TEST_F(StoreTest, UnknownOrUnofferedIdentifierFailsWithoutADialog) {
    DesktopPlatformSide& platform = make();
    RecordingDelegate d;
    ZUNInterface::setStoreDelegate(&d);
    for (const char* id : {"no.such.product", "p.unpriced", "other.store", ""}) {
        // The queued 1 would confirm a purchase if a dialog came up, so -137 shows that the
        // identifier was turned down before any dialog.
        platform.queueDialogAnswer(1);
        ZUNInterface::buy(id);
        EXPECT_EQ(storeAnswer(d).numbers[0], -137) << id;
    }
    EXPECT_TRUE(platform.dialogs().shownHeadless().empty());
}

// Works on the real data files in the source tree, without the fixture: a product added to the
// table for store type 1 also needs a price in the sandbox file, or this test fails.
TEST(StorePriceFile, ShippedFilePricesEveryProductOfTheTable) {
    std::ifstream table(std::string(PAWPAIRS_SOURCE_DIR) + "assets/docs/iap.json");
    std::ifstream prices(std::string(PAWPAIRS_SOURCE_DIR) + "config/store-sandbox.json");
    ASSERT_TRUE(table && prices);
    // Stream buffer iterators keep all whitespace, and the extra parentheses stop the line from
    // being read as a function declaration.
    std::string tableText((std::istreambuf_iterator<char>(table)), {});
    std::string priceText((std::istreambuf_iterator<char>(prices)), {});
    rapidjson::Document t, p;
    t.Parse(tableText.c_str());
    p.Parse(priceText.c_str());
    ASSERT_TRUE(t.IsObject() && p.IsObject() && p["products"].IsObject());
    for (const auto& product : t["1"].GetArray()) {
        const char* id = product["id"].GetString();
        // Must end the test when the entry is missing, because rapidjson's operator[] needs an
        // existing member.
        ASSERT_TRUE(p["products"].HasMember(id)) << id;
        EXPECT_TRUE(p["products"][id]["price"].IsString()) << id;
    }
}

}  // namespace
