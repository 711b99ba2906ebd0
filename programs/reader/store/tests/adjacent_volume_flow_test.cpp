// The adjacent-volume flow against the store simulator, with a scripted
// user in place of the windows: the open book is volume 1 of a two-volume
// series in the library, and each case sets how the store offers volume 2.
// The request log shows what was ordered; the book folder what was saved.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "reader_testing/fake_player.h"
#include "runenv/program_folder.h"
#include "shelf/book_file_download.h"
#include "store/adjacent_volume_flow.h"
#include "store/book_store_context.h"
#include "store/registration_failure.h"
#include "store_testing/series_on_sale.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace Qorin {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using testing::kFirstVolumeFile;
using testing::kSecondVolumeFile;

// A user who answers every question with `answerYes` and whose dialogs do
// what the scripts say; everything shown is kept in order.
struct ScriptedUser : AdjacentVolumeUi {
  bool answerYes = true;
  std::function<bool(const StoreBookInfo&, std::u16string&, int32_t&)> choose;
  std::function<bool(const StoreBookInfo&, std::u16string_view)> pay;
  std::vector<std::u16string> shown;
  std::u16string opened;

  bool AskYesNo(std::u16string_view text) override {
    shown.push_back(u"? " + std::u16string(text));
    return answerYes;
  }
  void ShowAlert(std::u16string_view text) override { shown.push_back(u"alert " + std::u16string(text)); }
  void ShowMessage(std::u16string_view text) override { shown.push_back(u"box " + std::u16string(text)); }
  bool RunStoreWork(const std::function<bool()>& work) override { return work(); }
  bool ChooseService(const StoreBookInfo& sale, int32_t, std::u16string& service, int32_t& price) override {
    shown.push_back(u"choice dialog");
    return choose && choose(sale, service, price);
  }
  bool Pay(const StoreBookInfo& sale, std::u16string_view service, int32_t) override {
    shown.push_back(u"pay dialog " + std::u16string(service));
    return pay && pay(sale, service);
  }
  void OpenVolume(std::u16string_view path) override { opened = path; }
};

class AdjacentVolumeFlow : public ::testing::Test {
 protected:
  // `openBookService` is how the member got volume 1 (3: a free ticket).
  void Start(const std::function<void(Json&)>& change, std::vector<std::string> faults = {},
             testing::SecondVolume owned = testing::SecondVolume::NotOwned, int32_t openBookService = 1) {
    lumeno::testing::StoreSimulatorOptions options;
    options.tls = true;
    options.fixtures = testing::FixturesWithSecondVolume(scratch_.path() / "fixtures", change, owned);
    options.faults = std::move(faults);
    simulator_ = std::make_unique<lumeno::testing::StoreSimulatorProcess>(options);
    setenv("LUMENO_CA_FILE", simulator_->certificateFile().c_str(), 1);
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(simulator_->host())));
    bookFolder_ = lumeno::ProgramFolder().GetBookFolder();
    fs::create_directories(fs::path(bookFolder_));
    testing::RegisterSeriesVolume(bookFolder_, u"100000011", u"01", kFirstVolumeFile, 1, openBookService);
    services_.storeContext = [this](std::u16string_view path, std::u16string_view member) {
      auto context = std::make_unique<BookStoreContext>(std::u16string(path), std::u16string(member));
      context->SetMessageSink([this](std::u16string_view text) { user_.ShowMessage(text); });
      return context;
    };
    player_ = std::make_unique<testing::FakePlayer>(PathOf(kFirstVolumeFile));
    player_->UseServices(services_);
    ASSERT_TRUE(player_->BuildBook());
    ASSERT_TRUE(player_->IsStorePurchase());
  }
  void TearDown() override {
    player_.reset();
    unsetenv("LUMENO_CA_FILE");
  }

  std::u16string PathOf(std::u16string_view name) const { return bookFolder_ + u"/" + std::u16string(name); }

  void Register(std::u16string_view book, std::u16string_view split, std::u16string_view name, int32_t place) {
    testing::RegisterSeriesVolume(bookFolder_, book, split, name, place);
  }

  size_t Served(std::string_view route) const { return simulator_->requestsOf(route).size(); }
  // Every order the store was sent: carts, free tickets and payments.
  size_t OrdersSent() const { return Served("order.cart") + Served("order.freeticket") + Served("order.process"); }
  bool Has(std::u16string_view text) const {
    return std::find(user_.shown.begin(), user_.shown.end(), text) != user_.shown.end();
  }
  // The member pays with book cash, as the purchase dialog does by default.
  void PayWithBookCash() {
    user_.pay = [this](const StoreBookInfo& sale, std::u16string_view service) {
      const int32_t price = service == u"rental" ? sale.rental_price : sale.own_price;
      return player_->PayOrder(price, u"", u"N", u"", u"bookcash", service);
    };
  }

  lumeno::testing::TemporaryHome home_;
  lumeno::testing::ScratchFolder scratch_;
  std::unique_ptr<lumeno::testing::StoreSimulatorProcess> simulator_;
  std::u16string bookFolder_;
  ReaderServices services_;
  std::unique_ptr<testing::FakePlayer> player_;
  ScriptedUser user_;
};

TEST_F(AdjacentVolumeFlow, DownloadedNeighbourOpensWithoutAskingTheStore) {
  Start([](Json&) {});
  Register(u"100000012", u"02", kSecondVolumeFile, 2);
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_EQ(user_.opened, PathOf(kSecondVolumeFile));
  EXPECT_TRUE(Has(u"? 이어지는 권이 있습니다. \n계속해서 보시겠습니까?"));
  for (const auto& route : simulator_->routesServed()) EXPECT_NE(route.rfind("order.", 0), 0u) << route;
}

TEST_F(AdjacentVolumeFlow, FreeVolumeIsOrderedDownloadedRegisteredAndOpened) {
  Start([](Json& sale) {
    sale["sell_able_yn"] = "Y";
    sale["price"] = "0";
    sale["password_input_yn"] = "N";
  });
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_EQ(user_.opened, PathOf(kSecondVolumeFile));
  EXPECT_EQ(Served("order.cart"), 1u);
  EXPECT_EQ(Served("order.process"), 1u);
  EXPECT_EQ(Served("shelf.certificate"), 1u);
  EXPECT_FALSE(Has(u"choice dialog"));
  // Registered: the library now names it as the volume after the open one.
  EXPECT_EQ(player_->GetNextBookInfo(1), PathOf(kSecondVolumeFile));
}

TEST_F(AdjacentVolumeFlow, SingleMatchingOfferGoesToCartAndPayment) {
  Start([](Json& sale) {
    sale["own_able_yn"] = "Y";
    sale["own_price"] = "2500";
  });
  PayWithBookCash();
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_FALSE(Has(u"choice dialog"));
  EXPECT_TRUE(Has(u"pay dialog buy"));
  EXPECT_EQ(Served("order.cart"), 1u);
  EXPECT_EQ(Served("order.process"), 1u);
  EXPECT_EQ(user_.opened, PathOf(kSecondVolumeFile));
}

TEST_F(AdjacentVolumeFlow, SeveralOffersAskForAChoiceThenPay) {
  Start([](Json& sale) {
    sale["own_able_yn"] = "Y";
    sale["own_price"] = "2500";
    sale["rental_able_yn"] = "Y";
    sale["rental_price"] = "1000";
  });
  user_.choose = [](const StoreBookInfo& sale, std::u16string& service, int32_t& price) {
    service = u"rental";
    price = sale.rental_price;
    return true;
  };
  PayWithBookCash();
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_TRUE(Has(u"choice dialog"));
  EXPECT_TRUE(Has(u"pay dialog rental"));
  const auto orders = simulator_->requestsOf("order.process");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_NE(orders[0].find("\"service_type\":\"rental\""), std::string::npos) << orders[0];
  EXPECT_EQ(user_.opened, PathOf(kSecondVolumeFile));
}

TEST_F(AdjacentVolumeFlow, FreeTicketPlacesExactlyOneCartAndOneOrder) {
  Start([](Json& sale) {
    sale["free_ticket_use_yn"] = "Y";
    sale["use_able_free_ticket_count"] = "2";
  });
  // As the service-choice dialog does for a free ticket.
  user_.choose = [this](const StoreBookInfo&, std::u16string& service, int32_t& price) {
    service = u"freeticket";
    price = 0;
    return player_->AddToCart(service) && player_->PayOrder(0, u"", u"", u"", u"", service);
  };
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_EQ(Served("order.cart"), 1u);
  EXPECT_EQ(Served("order.process"), 1u);
  EXPECT_FALSE(Has(u"pay dialog freeticket"));
  EXPECT_EQ(user_.opened, PathOf(kSecondVolumeFile));
}

TEST_F(AdjacentVolumeFlow, CancelAtPaymentOrdersNothing) {
  Start([](Json& sale) {
    sale["own_able_yn"] = "Y";
    sale["own_price"] = "2500";
  });
  user_.pay = [](const StoreBookInfo&, std::u16string_view) { return false; };
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_EQ(Served("order.process"), 0u);
  EXPECT_EQ(Served("shelf.certificate"), 0u);
  EXPECT_TRUE(user_.opened.empty());
  EXPECT_FALSE(fs::exists(fs::path(PathOf(kSecondVolumeFile))));
}

TEST_F(AdjacentVolumeFlow, StoreRefusalIsShownAndTheBookStaysOpen) {
  Start([](Json& sale) {
    sale["own_able_yn"] = "Y";
    sale["own_price"] = "2500";
  });
  user_.pay = [this](const StoreBookInfo& sale, std::u16string_view service) {
    return player_->PayOrder(sale.own_price, u"", u"Y", u"wrong&price=0", u"bookcash", service);
  };
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_TRUE(Has(u"box 결제 비밀번호가 일치하지 않습니다.. (MID:-301)"));
  EXPECT_TRUE(user_.opened.empty());
  EXPECT_EQ(Served("shelf.certificate"), 0u);
}

TEST_F(AdjacentVolumeFlow, ConfirmedPasswordTravelsWithTheOrder) {
  Start([](Json& sale) {
    sale["own_able_yn"] = "Y";
    sale["own_price"] = "2500";
  });
  // The password dialog confirms, then the purchase dialog sends no password.
  user_.pay = [this](const StoreBookInfo& sale, std::u16string_view service) {
    return player_->ValidatePassword(u"reader-pass", u"N") &&
           player_->PayOrder(sale.own_price, u"", u"N", u"", u"bookcash", service);
  };
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_EQ(user_.opened, PathOf(kSecondVolumeFile));
  const auto orders = simulator_->requestsOf("order.process");
  ASSERT_EQ(orders.size(), 1u);
  // The log hides the values; the password is there.
  EXPECT_NE(orders[0].find("\"password\":"), std::string::npos) << orders[0];
}

TEST_F(AdjacentVolumeFlow, CutDownloadKeepsThePurchaseAndCanBeRetried) {
  Start(
      [](Json& sale) {
        sale["own_able_yn"] = "Y";
        sale["own_price"] = "2500";
      },
      {"cut:shelf.book_file*1"});
  PayWithBookCash();
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_TRUE(Has(u"box 책파일을 다운로드 받는데 실패했습니다. (MID:4)"));
  EXPECT_TRUE(user_.opened.empty());
  EXPECT_FALSE(fs::exists(fs::path(PathOf(kSecondVolumeFile))));
  EXPECT_FALSE(fs::exists(fs::path(PathOf(kSecondVolumeFile) + u".part")));

  // The next try finds the volume bought and only downloads it.
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_EQ(user_.opened, PathOf(kSecondVolumeFile));
  EXPECT_EQ(Served("order.process"), 1u);
  EXPECT_EQ(Served("shelf.book_file"), 2u);
}

// The bought volume's rows cannot be written, because another program
// holds the library or because the library refuses the volume's file row:
// the person is told the download failed, and neither a file under the
// volume's name nor any of its rows is left, as when nothing was fetched.
enum class Refusal { Held, FileRowRefused };
class VolumeRowsRefused : public AdjacentVolumeFlow, public ::testing::WithParamInterface<Refusal> {};

TEST_P(VolumeRowsRefused, LeaveNoFileAndNoRowsAndTheFailureIsTold) {
  Start([](Json& sale) {
    sale["own_able_yn"] = "Y";
    sale["own_price"] = "2500";
  });
  PayWithBookCash();
  const std::u16string list = library_files::libraryFile(library_files::kDownloadFile);
  const FW::RefPtr<SQLiteDatabase> rows = SQLiteDatabase::create(list);
  ASSERT_TRUE(rows->open());
  auto counts = [&] {
    std::vector<int32_t> found;
    for (const char16_t* table : {u"download", u"book", u"series"})
      found.push_back(rows->compileStatement(u"select count(*) from " + std::u16string(table))->simpleQueryForLong());
    rows->resetStatements();  // no read lock of the test's lingers
    return found;
  };
  const std::vector<int32_t> before = counts();
  std::optional<lumeno::testing::HeldSqliteFile> holder;
  if (GetParam() == Refusal::Held) {
    holder.emplace(lumeno::toNativePath(list), lumeno::testing::HeldSqliteFile::Hold::Immediate);
    ASSERT_TRUE(holder->held());
  } else {
    ASSERT_TRUE(
        rows->execSQL(u"create trigger refuse_volume before insert on download "
                      u"when new.book_num = '100000012' begin select raise(abort, 'refused'); end;"));
  }
  OpenAdjacentVolume(player_.get(), user_, 1);
  holder.reset();

  EXPECT_TRUE(
      Has(u"box " + RegistrationFailureText(GetParam() == Refusal::Held ? SaveFailure::Busy : SaveFailure::Other)))
      << "the failure is told by its cause";
  EXPECT_TRUE(user_.opened.empty());
  EXPECT_FALSE(fs::exists(fs::path(PathOf(kSecondVolumeFile)))) << "a file no row lists was left";
  EXPECT_FALSE(fs::exists(fs::path(shelf::unlistedPath(PathOf(kSecondVolumeFile)))));
  EXPECT_EQ(counts(), before) << "part of the volume's rows was kept";
  rows->close();
}

INSTANTIATE_TEST_SUITE_P(AdjacentVolumeFlow, VolumeRowsRefused,
                         ::testing::Values(Refusal::Held, Refusal::FileRowRefused),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           return info.param == Refusal::Held ? "Held" : "FileRowRefused";
                         });

// The member owns volume 2 and the library lists it without its file (the
// purchase list's merge listed it, the shelf's download did not finish):
// the reader downloads it once, the listed row takes its file, and it
// opens, with no order sent, however else the store would also let it be
// had (a free ticket for a book read with one, a zero price).
struct OwnedVolumeCase {
  const char* name;
  int32_t openBookService;
  std::function<void(Json&)> sale;
};
void PrintTo(const OwnedVolumeCase& owned, std::ostream* out) { *out << owned.name; }
class OwnedVolumeListedWithoutFile : public AdjacentVolumeFlow, public ::testing::WithParamInterface<OwnedVolumeCase> {};

TEST_P(OwnedVolumeListedWithoutFile, IsDownloadedIntoItsRowAndOpensWithoutAnOrder) {
  Start(GetParam().sale, {}, testing::SecondVolume::Owned, GetParam().openBookService);
  testing::ListSeriesVolumeWithoutFile(u"100000012", u"02", 2);
  OpenAdjacentVolume(player_.get(), user_, 1);

  EXPECT_EQ(user_.opened, PathOf(kSecondVolumeFile));
  EXPECT_EQ(OrdersSent(), 0u);
  EXPECT_EQ(Served("shelf.book_file"), 1u);
  EXPECT_FALSE(Has(u"box " + std::u16string(kBookFileDownloadFailed)));
  // The row the library listed now names the file: the volume is on the shelf.
  EXPECT_EQ(player_->GetNextBookInfo(1), PathOf(kSecondVolumeFile));
}

INSTANTIATE_TEST_SUITE_P(
    AdjacentVolumeFlow, OwnedVolumeListedWithoutFile,
    ::testing::Values(OwnedVolumeCase{"Bought", 1, [](Json& sale) { sale["sell_yn"] = "Y"; }},
                      OwnedVolumeCase{"FreeTicketBook", 3,
                                      [](Json& sale) {
                                        sale["sell_yn"] = "Y";
                                        sale["free_ticket_use_yn"] = "Y";
                                        sale["use_able_free_ticket_count"] = "1";
                                      }},
                      OwnedVolumeCase{"ZeroPrice", 1,
                                      [](Json& sale) {
                                        sale["sell_yn"] = "Y";
                                        sale["sell_able_yn"] = "Y";
                                        sale["price"] = "0";
                                        sale["password_input_yn"] = "N";
                                      }}),
    [](const ::testing::TestParamInfo<OwnedVolumeCase>& info) { return std::string(info.param.name); });

// The owned volume, which a free ticket or a zero-price order would also
// get, arrives whole but its listed row cannot take it: another program
// holds the library past the write's wait, or the library refuses the
// row.  The person is told that cause, the flow ends there, and no order
// is sent for a volume the member has.
class OwnedVolumeNotRegisteredHere : public AdjacentVolumeFlow, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OwnedVolumeNotRegisteredHere, EndsTheFlowWithItsCauseAndOrdersNothing) {
  Start(
      [](Json& sale) {
        sale["sell_yn"] = "Y";
        sale["free_ticket_use_yn"] = "Y";
        sale["use_able_free_ticket_count"] = "1";
        sale["sell_able_yn"] = "Y";
        sale["price"] = "0";
        sale["password_input_yn"] = "N";
      },
      {}, testing::SecondVolume::Owned, 3);
  testing::ListSeriesVolumeWithoutFile(u"100000012", u"02", 2);
  const std::u16string list = library_files::libraryFile(library_files::kDownloadFile);
  std::optional<lumeno::testing::HeldSqliteFile> holder;
  if (GetParam() == Refusal::Held) {
    holder.emplace(lumeno::toNativePath(list), lumeno::testing::HeldSqliteFile::Hold::Immediate);
    ASSERT_TRUE(holder->held());
  } else {
    const FW::RefPtr<SQLiteDatabase> rows = SQLiteDatabase::create(list);
    ASSERT_TRUE(rows->open());
    ASSERT_TRUE(
        rows->execSQL(u"create trigger refuse_volume before update on download "
                      u"when new.book_num = '100000012' begin select raise(abort, 'refused'); end;"));
    rows->close();
  }
  OpenAdjacentVolume(player_.get(), user_, 1);
  holder.reset();

  const SaveFailure cause = GetParam() == Refusal::Held ? SaveFailure::Busy : SaveFailure::Other;
  EXPECT_TRUE(Has(u"box " + RegistrationFailureText(cause)));
  EXPECT_FALSE(Has(u"box " + std::u16string(kBookFileDownloadFailed)));
  EXPECT_EQ(OrdersSent(), 0u);
  EXPECT_EQ(Served("shelf.book_file"), 1u);
  EXPECT_TRUE(user_.opened.empty());
  EXPECT_FALSE(fs::exists(fs::path(PathOf(kSecondVolumeFile)))) << "a file no row lists was left";
  EXPECT_EQ(player_->GetNextBookInfo(1), u"");
}

INSTANTIATE_TEST_SUITE_P(AdjacentVolumeFlow, OwnedVolumeNotRegisteredHere,
                         ::testing::Values(Refusal::Held, Refusal::FileRowRefused),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           return info.param == Refusal::Held ? "Held" : "FileRowRefused";
                         });

TEST_F(AdjacentVolumeFlow, NoOfferAndClosedSalesAreAlerted) {
  Start([](Json&) {});
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_TRUE(Has(u"alert 구매 불가능한 권입니다."));
  OpenAdjacentVolume(player_.get(), user_, 0);
  EXPECT_TRUE(Has(u"alert 이전 권이 없습니다."));
}

// A question that got no answer of the store: the cause's words, and the
// check keeps the end-of-book hint.  An empty fault is a store stopped.
struct FailedQuestion {
  const char* name;
  const char* fault;
  std::u16string_view told;
};
void PrintTo(const FailedQuestion& question, std::ostream* out) { *out << question.name; }
class FailedNextVolumeQuestion : public AdjacentVolumeFlow, public ::testing::WithParamInterface<FailedQuestion> {};

constexpr std::u16string_view kStoreBusy = u"스토어가 혼잡합니다.\n잠시 후 다시 시도해 주세요.";
constexpr std::u16string_view kStoreServerFailed = u"스토어 서버에 오류가 있습니다.\n잠시 후 다시 시도해 주세요.";
constexpr std::u16string_view kStoreUnreached =
    u"스토어에 연결하지 못하였습니다.\n네트워크 연결을 확인한 뒤 다시 시도해 주세요.";

TEST_P(FailedNextVolumeQuestion, IsToldByItsCauseKeepsTheHintAndIsAskedAgain) {
  Start([](Json& sale) {
    sale["own_able_yn"] = "Y";
    sale["own_price"] = "2500";
  });
  const bool storeStopped = *GetParam().fault == '\0';
  if (storeStopped) {
    simulator_.reset();
  } else {
    ASSERT_TRUE(simulator_->setFault(GetParam().fault, "order.next"));
  }
  bool loggedIn = true;
  EXPECT_TRUE(CheckNextVolume(*player_, user_, loggedIn)) << "the hint was dropped";
  EXPECT_TRUE(loggedIn);
  EXPECT_TRUE(user_.shown.empty()) << "the check tells nothing";

  OpenAdjacentVolume(player_.get(), user_, 1);
  OpenAdjacentVolume(player_.get(), user_, 1);
  const std::vector<std::u16string> told(2, u"alert " + std::u16string(GetParam().told));
  EXPECT_EQ(user_.shown, told);
  if (!storeStopped) {
    // The check and each turn asked; nothing was ordered.
    EXPECT_EQ(Served("order.next"), 3u);
    EXPECT_EQ(OrdersSent(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(AdjacentVolumeFlow, FailedNextVolumeQuestion,
                         ::testing::Values(FailedQuestion{"ServerError", "status_500", kStoreServerFailed},
                                           FailedQuestion{"TooManyRequests", "status_429", kStoreBusy},
                                           FailedQuestion{"CutReply", "cut", kStoreUnreached},
                                           FailedQuestion{"HtmlPage", "html_page", kStoreServerFailed},
                                           FailedQuestion{"StoreStopped", "", kStoreUnreached}),
                         [](const ::testing::TestParamInfo<FailedQuestion>& info) { return info.param.name; });

// The store's own reply naming no volume (here its refusal) is the one
// answer that says there is none: told so, and the check drops the hint.
TEST_F(AdjacentVolumeFlow, OnlyTheStoresOwnReplySaysThereIsNoNextVolume) {
  Start([](Json&) {}, {"error_row:order.next"});
  bool loggedIn = true;
  EXPECT_FALSE(CheckNextVolume(*player_, user_, loggedIn));
  OpenAdjacentVolume(player_.get(), user_, 1);
  EXPECT_EQ(user_.shown, std::vector<std::u16string>{u"alert 다음 권이 없습니다."});
}

TEST_F(AdjacentVolumeFlow, NextVolumeCheckFollowsTheOffer) {
  Start([](Json& sale) {
    sale["own_able_yn"] = "Y";
    sale["own_price"] = "2500";
  });
  bool loggedIn = true;
  EXPECT_TRUE(CheckNextVolume(*player_, user_, loggedIn));
  EXPECT_TRUE(loggedIn);
}

}  // namespace
}  // namespace Qorin
