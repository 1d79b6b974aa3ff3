#include "platform/notifications/user_notification_center.hpp"

#include "platform/foundation/log.hpp"
#include "platform/foundation/permission_store.hpp"
#include "platform/headless/headless_notification_display.hpp"
#include "platform/headless/headless_run_loop.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>

namespace twk {
namespace {

// The identifier must begin with a number, because it is also stored as an integer in the user
// info: "7" gives 7, while "abc" would make std::stoi throw.
NotificationRequest request(const std::string& identifier, NotificationTrigger trigger,
                            const std::string& category = "GENERAL") {
  NotificationRequest r;
  r.identifier = identifier;
  r.content.title = "Title " + identifier;
  r.content.categoryIdentifier = category;
  r.content.userInfo = {{"id", std::stoi(identifier)}};
  r.trigger = std::move(trigger);
  return r;
}

// Keeps the order of the list, so a comparison with the result checks the order as well as the
// members.
std::vector<std::string> identifiers(const std::vector<NotificationRequest>& requests) {
  std::vector<std::string> ids;
  for (const auto& r : requests) ids.push_back(r.identifier);
  return ids;
}

std::vector<std::string> identifiers(const std::vector<DeliveredNotification>& notifications) {
  std::vector<std::string> ids;
  for (const auto& n : notifications) ids.push_back(n.request.identifier);
  return ids;
}

// Calls each completion before returning, so the centre has its answer within the delegate call.
// The fixture holds one instance across reopenings, so the records pile up over several runs of
// the centre unless a test clears them.
class RecordingDelegate : public UserNotificationCenterDelegate {
 public:
  void willPresentNotification(const NotificationRequest& request, std::function<void(unsigned)> completion) override {
    presented.push_back(request.identifier);
    // The options are read at the moment of firing, so a test can change them between two
    // notifications.
    completion(options);
  }
  void didReceiveNotificationResponse(const NotificationResponse& response, std::function<void()> completion) override {
    // One string per response, identifier:action:text, with "-" for a response without text;
    // typing "soon" after choosing "later" on 5 gives "5:later:soon".
    responses.push_back(response.request.identifier + ":" + response.actionIdentifier + ":" +
                        response.userText.value_or("-"));
    completion();
  }
  unsigned options = NotificationPresentationOptionAlert | NotificationPresentationOptionSound;
  std::vector<std::string> presented;
  std::vector<std::string> responses;
};

class UserNotificationCenterTest : public testing::Test {
 protected:
  void SetUp() override {
    loop_ = HeadlessRunLoop::install();
    dir_ = std::filesystem::temp_directory_path() / ("twk-centre-" + std::to_string(getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    open();
  }
  void TearDown() override {
    UserNotificationCenter::setCurrentNotificationCenter(nullptr);
    center_.reset();
    PermissionStore::setCurrent(nullptr);
    std::filesystem::remove_all(dir_);
  }

  // Opens the centre on the store file and the permission store on its own file, as a
  // fresh run of the program does.
  void open() {
    UserNotificationCenter::setCurrentNotificationCenter(nullptr);
    center_.reset();
    PermissionStore::setCurrent(std::make_shared<PermissionStore>(permissionFile()));
    display_ = std::make_shared<HeadlessNotificationDisplay>();
    center_ =
        std::make_shared<UserNotificationCenter>(std::make_unique<NotificationStore>(notificationFile()), display_);
    UserNotificationCenter::setCurrentNotificationCenter(center_);
    center_->setDelegate(delegate_);
    loop_->runUntilIdle();
  }

  // Checks that an answer arrived, not which one. A failed assertion here ends only this helper;
  // the calling test goes on.
  void authorize() {
    bool answered = false;
    center_->requestAuthorization([&](bool) { answered = true; });
    loop_->runUntilIdle();
    ASSERT_TRUE(answered);
  }

  std::filesystem::path notificationFile() const { return dir_ / "notifications.db"; }
  std::filesystem::path permissionFile() const { return dir_ / "state" / "permissions.sqlite"; }

  std::shared_ptr<HeadlessRunLoop> loop_;
  std::filesystem::path dir_;
  std::shared_ptr<HeadlessNotificationDisplay> display_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::shared_ptr<UserNotificationCenter> center_;
};

TEST_F(UserNotificationCenterTest, AnIntervalTriggerFiresOnceAtItsTimeAndMovesToDelivered) {
  authorize();
  ASSERT_TRUE(center_->addNotificationRequest(request("1", TimeIntervalTrigger{5, false})));
  // Whatever the add posted to the loop runs before the time moves, so the five seconds are
  // counted from here.
  loop_->runUntilIdle();
  loop_->advance(4.9);
  EXPECT_TRUE(delegate_->presented.empty());
  EXPECT_EQ(identifiers(center_->pendingNotificationRequests()), std::vector<std::string>{"1"});
  // 4.9 s and 0.2 s make 5.1 s, just past the interval; the check before it shows that nothing
  // fires early.
  loop_->advance(0.2);
  EXPECT_EQ(delegate_->presented, std::vector<std::string>{"1"});
  EXPECT_TRUE(center_->pendingNotificationRequests().empty());
  EXPECT_EQ(identifiers(center_->deliveredNotifications()), std::vector<std::string>{"1"});
  ASSERT_EQ(display_->shown().size(), 1u);
  EXPECT_TRUE(display_->shown()[0].withSound);
  // Twenty more intervals pass without a second firing, since the request does not repeat.
  loop_->advance(100);
  EXPECT_EQ(delegate_->presented.size(), 1u);
}

TEST_F(UserNotificationCenterTest, ARepeatingTriggerStaysPendingAndFiresAgain) {
  ASSERT_TRUE(center_->addNotificationRequest(request("2", TimeIntervalTrigger{60, true})));
  loop_->runUntilIdle();
  // Firings fall at 60, 120 and 180 s; the extra half second keeps the check clear of the last one
  // and far from the next at 240 s.
  loop_->advance(180.5);
  EXPECT_EQ(delegate_->presented, (std::vector<std::string>{"2", "2", "2"}));
  EXPECT_EQ(identifiers(center_->pendingNotificationRequests()), std::vector<std::string>{"2"});
  // Three firings leave one delivered entry: a later delivery under the same identifier takes the
  // place of the earlier one.
  EXPECT_EQ(identifiers(center_->deliveredNotifications()), std::vector<std::string>{"2"});
}

TEST_F(UserNotificationCenterTest, PresentationFollowsTheDelegateAndTheAuthorisation) {
  // Not authorised: the delegate hears of it, nothing reaches the desktop.
  ASSERT_TRUE(center_->addNotificationRequest(request("1", TimeIntervalTrigger{1, false})));
  loop_->runUntilIdle();
  loop_->advance(1);
  EXPECT_EQ(delegate_->presented, std::vector<std::string>{"1"});
  EXPECT_TRUE(display_->shown().empty());
  // Authorised, but the delegate asks for no banner.
  authorize();
  // Sound and badge without the alert option show nothing, even though the person has agreed. The
  // display's list therefore stays empty until request 3, which is why one entry is expected at
  // the end.
  delegate_->options = NotificationPresentationOptionBadge | NotificationPresentationOptionSound;
  ASSERT_TRUE(center_->addNotificationRequest(request("2", TimeIntervalTrigger{1, false})));
  loop_->runUntilIdle();
  loop_->advance(1);
  EXPECT_TRUE(display_->shown().empty());
  delegate_->options = NotificationPresentationOptionAlert;
  ASSERT_TRUE(center_->addNotificationRequest(request("3", TimeIntervalTrigger{1, false})));
  loop_->runUntilIdle();
  loop_->advance(1);
  ASSERT_EQ(display_->shown().size(), 1u);
  // The sound follows the delegate's options alone here: the request is built like the others, but
  // the delegate asked only for the alert.
  EXPECT_FALSE(display_->shown()[0].withSound);
}

TEST_F(UserNotificationCenterTest, TheAuthorisationQuestionIsAskedOnceAndRemembered) {
  display_->setAuthorizationAnswer(false);
  std::vector<bool> answers;
  center_->requestAuthorization([&](bool granted) { answers.push_back(granted); });
  // Asked before the loop has run, so the first question may still be open; both callers must get
  // the one answer.
  center_->requestAuthorization([&](bool granted) { answers.push_back(granted); });
  loop_->runUntilIdle();
  // The new display was not told to refuse, so a third false can only come from the store.
  open();
  center_->requestAuthorization([&](bool granted) { answers.push_back(granted); });
  loop_->runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
  // Counts the questions put to the display made by open(), not those of the first run: the
  // remembered answer must spare the person a second question.
  EXPECT_EQ(display_->authorizationQuestions(), 0);
  EXPECT_EQ(center_->notificationSettings().authorizationStatus, AuthorizationStatus::Denied);
}

TEST_F(UserNotificationCenterTest, TheAuthorisationAnswerIsThePermissionStoresAndNotInTheContainer) {
  authorize();
  EXPECT_EQ(PermissionStore::current()->answer(PermissionStore::kNotifications), std::optional(true));
  // Nothing of the answer is in the notification store: a run without it still knows it.
  UserNotificationCenter::setCurrentNotificationCenter(nullptr);
  center_.reset();
  std::filesystem::remove(notificationFile());
  open();
  EXPECT_EQ(center_->notificationSettings().authorizationStatus, AuthorizationStatus::Authorized);
}

TEST_F(UserNotificationCenterTest, ListsAndCategoriesSurviveAReopenAndDueRequestsFireOnOpening) {
  // The second category carries an action with a text field, so the reopening also tests the
  // values nested inside a category.
  center_->setNotificationCategories({{"GENERAL", {}, NotificationCategoryOptionCustomDismissAction},
                                      {"reply", {{"answer", "Answer", 4, true, "Send", "Say"}}, 1}});
  ASSERT_TRUE(center_->addNotificationRequest(request("1", TimeIntervalTrigger{1, false})));
  ASSERT_TRUE(center_->addNotificationRequest(request("7", TimeIntervalTrigger{30, false})));
  loop_->runUntilIdle();
  // Only request 1 is due after one second; 7 stays pending with 29 s to go when the program ends.
  loop_->advance(1);
  // The program ends before 7 is due and starts again after.
  center_.reset();
  UserNotificationCenter::setCurrentNotificationCenter(nullptr);
  // The time passes with no centre installed: at 61 s request 7 is 31 s late and must fire on
  // opening.
  loop_->advance(60);
  // Drops the record of request 1, so that the list holds only what fires during the reopening.
  delegate_->presented.clear();
  open();
  EXPECT_EQ(delegate_->presented, std::vector<std::string>{"7"});
  EXPECT_EQ(identifiers(center_->deliveredNotifications()), (std::vector<std::string>{"1", "7"}));
  ASSERT_EQ(center_->notificationCategories().size(), 2u);
  // The placeholder is the last value given for the action, so finding it shows that the action
  // was stored through to its end.
  EXPECT_EQ(center_->notificationCategories()[1].actions[0].textInputPlaceholder, "Say");
}

TEST_F(UserNotificationCenterTest, ResponsesReachTheDelegateWithTheCategoryActions) {
  authorize();
  center_->setNotificationCategories({{"reply", {{"answer", "Answer", 4, true, "Send", "Say"}}, 1}});
  // The request names the category "reply" instead of the default one; that is how the display
  // comes to show the category's single action.
  ASSERT_TRUE(center_->addNotificationRequest(request("3", TimeIntervalTrigger{1, false}, "reply")));
  loop_->runUntilIdle();
  loop_->advance(1);
  ASSERT_EQ(display_->shown().size(), 1u);
  EXPECT_EQ(display_->shown()[0].actions.size(), 1u);
  display_->answer("3", "answer", std::string("on my way"));
  // The answered notification has left the desktop: a late second answer is only logged.
  LogCapture log;
  display_->answer("3", NotificationDismissActionIdentifier);
  EXPECT_EQ(delegate_->responses, std::vector<std::string>{"3:answer:on my way"});
  EXPECT_TRUE(log.contains("Notifications: an answer came for 3, which is not delivered"));
  EXPECT_TRUE(center_->deliveredNotifications().empty());
}

// A click that started the program comes before anyone listens: it waits for the delegate
// and reaches it once.
TEST_F(UserNotificationCenterTest, AResponseWithoutADelegateWaitsForTheNextDelegate) {
  // Both fall due together, so one step of the time delivers both.
  ASSERT_TRUE(center_->addNotificationRequests(
      {request("5", TimeIntervalTrigger{1, false}), request("6", TimeIntervalTrigger{1, false})}));
  loop_->runUntilIdle();
  loop_->advance(1);
  // The program's next run, before its plug-in exists.
  center_->setDelegate({});
  // Answered in the opposite order to the identifiers, so the final check shows that waiting
  // responses are handed over by arrival and not by identifier.
  center_->receiveResponse("6", NotificationDefaultActionIdentifier, std::nullopt);
  center_->receiveResponse("5", "later", std::string("soon"));
  EXPECT_TRUE(delegate_->responses.empty());
  // The notifications leave the delivered list when they are answered, although no delegate has
  // heard of it yet.
  EXPECT_TRUE(center_->deliveredNotifications().empty());
  center_->setDelegate(delegate_);
  // Setting the same delegate again must not bring the responses a second time; the queue was
  // emptied by the first call.
  center_->setDelegate(delegate_);
  EXPECT_EQ(delegate_->responses,
            (std::vector<std::string>{std::string("6:") + NotificationDefaultActionIdentifier + ":-", "5:later:soon"}));
}

// The icon's number outlasts the program, as the notifications do.
TEST_F(UserNotificationCenterTest, TheBadgeNumberIsKeptAcrossAReopen) {
  EXPECT_EQ(center_->badgeNumber(), 0);
  center_->setBadgeNumber(12);
  open();
  EXPECT_EQ(center_->badgeNumber(), 12);
  // Zero is also the value for "none kept", so this checks that storing it replaces the 12 and
  // does not leave the old number in the file.
  center_->setBadgeNumber(0);
  open();
  EXPECT_EQ(center_->badgeNumber(), 0);
}

TEST_F(UserNotificationCenterTest, APresentedNotificationSetsTheBadgeToItsNumber) {
  constexpr unsigned kAll =
      NotificationPresentationOptionAlert | NotificationPresentationOptionSound | NotificationPresentationOptionBadge;
  const struct {
    const char* name;
    bool authorized;
    bool withDelegate;
    unsigned options;
    std::optional<std::int32_t> badge;
    long expected;
  } cases[] = {
      {"running, shown with its badge", true, true, kAll, 8, 8},
      {"running, badge and sound only", true, true, NotificationPresentationOptionBadge, 8, 8},
      {"running, without the badge option", true, true, NotificationPresentationOptionAlert, 8, 5},
      {"silent", true, true, 0, 8, 5},
      {"without a badge number", true, true, kAll, std::nullopt, 5},
      {"a badge of 0 clears it", true, true, kAll, 0, 0},
      {"not permitted", false, true, kAll, 8, 5},
      {"no delegate, as in a delivery", true, false, 0, 8, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    open();
    if (c.authorized) authorize();
    center_->setBadgeNumber(5);
    center_->setDelegate(c.withDelegate ? std::weak_ptr<UserNotificationCenterDelegate>(delegate_)
                                        : std::weak_ptr<UserNotificationCenterDelegate>());
    delegate_->options = c.options;
    auto withBadge = request("1", TimeIntervalTrigger{1, false});
    withBadge.content.badge = c.badge;
    ASSERT_TRUE(center_->addNotificationRequest(withBadge));
    loop_->runUntilIdle();
    loop_->advance(1);
    EXPECT_EQ(center_->badgeNumber(), c.expected);
  }
}

TEST_F(UserNotificationCenterTest, RemovalsTouchOnlyTheirList) {
  ASSERT_TRUE(center_->addNotificationRequest(request("4", TimeIntervalTrigger{60, true})));
  loop_->runUntilIdle();
  // The first firing leaves 4 in both lists, delivered and still pending, which lets each removal
  // be checked against the other list.
  loop_->advance(60);
  center_->removeDeliveredNotifications({"4"});
  loop_->runUntilIdle();
  EXPECT_EQ(display_->withdrawn(), std::vector<std::string>{"4"});
  EXPECT_EQ(identifiers(center_->pendingNotificationRequests()), std::vector<std::string>{"4"});
  center_->removeAllPendingNotificationRequests();
  loop_->runUntilIdle();
  // Ten more periods pass; the delegate's count stays at the single firing from before the
  // removal.
  loop_->advance(600);
  EXPECT_EQ(delegate_->presented.size(), 1u);
}

TEST_F(UserNotificationCenterTest, ADamagedStoreIsMovedAsideAndTheCentreStillWorks) {
  center_.reset();
  UserNotificationCenter::setCurrentNotificationCenter(nullptr);
  std::filesystem::create_directories(dir_);
  std::ofstream(notificationFile()) << "this is not a database, but someone's bytes";
  LogCapture log;
  open();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "notifications.db.corrupt"));
  EXPECT_EQ(log.lines().size(), 1u);
  ASSERT_TRUE(center_->addNotificationRequest(request("5", TimeIntervalTrigger{1, false})));
  EXPECT_EQ(identifiers(center_->pendingNotificationRequests()), std::vector<std::string>{"5"});
}

}  // namespace
}  // namespace twk

namespace twk {
namespace {

// The identifier names both the request and its region; onEntry and onExit choose which crossings
// fire it.
NotificationRequest regionRequest(const std::string& identifier, bool onEntry, bool onExit, bool repeats) {
  // A circle of 500 m around a point in Berlin.
  return request(identifier, LocationTrigger{{52.5200, 13.4050, 500, identifier, onEntry, onExit}, repeats});
}

TEST_F(UserNotificationCenterTest, RegionTriggersFireOnCrossingTheEdgeAsTheyAsk) {
  // 1 fires once on entering, 2 on each leaving, 3 on both. Starting inside, going out fires 2 and
  // 3, and coming back fires 1 and 3; 1 is then used up.
  ASSERT_TRUE(
      center_->addNotificationRequests({regionRequest("1", true, false, false), regionRequest("2", false, true, true),
                                        regionRequest("3", true, true, true)}));
  loop_->runUntilIdle();
  const double outside[] = {52.5400, 13.4050};    // some 2.2 km north
  const double inside[] = {52.5210, 13.4050};     // some 110 m north
  center_->updateLocation(inside[0], inside[1]);  // where the device is: nothing fires
  EXPECT_TRUE(delegate_->presented.empty());
  center_->updateLocation(outside[0], outside[1]);
  EXPECT_EQ(delegate_->presented, (std::vector<std::string>{"2", "3"}));
  center_->updateLocation(inside[0], inside[1]);
  center_->updateLocation(inside[0] + 0.0001, inside[1]);  // moving inside crosses nothing
  EXPECT_EQ(delegate_->presented, (std::vector<std::string>{"2", "3", "1", "3"}));
  // The single one is done; the repeating ones stay.
  EXPECT_EQ(identifiers(center_->pendingNotificationRequests()), (std::vector<std::string>{"2", "3"}));
  // A region added while the device is outside fires when it comes in.
  center_->updateLocation(outside[0], outside[1]);
  // No new position follows the adding, so the centre must judge 4 by the last one it knows, which
  // is outside. Otherwise the next position would count as the first and fire nothing.
  ASSERT_TRUE(center_->addNotificationRequest(regionRequest("4", true, false, false)));
  center_->updateLocation(inside[0], inside[1]);
  EXPECT_EQ(delegate_->presented.back(), "4");
  // The points differ by 0.001 degrees of latitude, and a degree of latitude is about 111.2 km.
  EXPECT_NEAR(distanceInMetres(52.5200, 13.4050, 52.5210, 13.4050), 111.2, 0.5);
}

// A location service that asks the person when it starts and then waits for the test to
// move the device.
class AskingLocationSource : public LocationSource {
 public:
  explicit AskingLocationSource(bool personAllows) : personAllows_(personAllows) {}
  // Hands the centre two callbacks: one that puts the question and one that takes the answer,
  // whether fresh or remembered. Only a granted answer stores the position handler. Both callbacks
  // capture this, so the test must keep the source alive while they can run.
  void start(PositionHandler handler, AskOnce askOnce) override {
    ++starts;
    askOnce(
        [this](Answer answer) {
          ++questions;
          answer(personAllows_);
        },
        [this, handler](bool granted) {
          answers.push_back(granted);
          if (granted) handler_ = handler;
        });
  }
  // Call only after a granted start: the handler is empty before that, and calling an empty
  // std::function throws.
  void moveTo(double latitude, double longitude) { handler_(latitude, longitude); }

  int starts = 0;
  int questions = 0;
  // Counts apart from the questions, because a remembered answer arrives here without the person
  // being asked.
  std::vector<bool> answers;

 private:
  bool personAllows_;
  PositionHandler handler_;
};

TEST_F(UserNotificationCenterTest, TheLocationSourceStartsOnlyOnceARegionTriggerWaitsForIt) {
  auto source = std::make_shared<AskingLocationSource>(true);
  center_->setLocationSource(source);
  ASSERT_TRUE(center_->addNotificationRequest(request("1", TimeIntervalTrigger{60, false})));
  loop_->runUntilIdle();
  EXPECT_EQ(source->starts, 0);
  ASSERT_TRUE(center_->addNotificationRequest(regionRequest("2", true, false, false)));
  ASSERT_TRUE(center_->addNotificationRequest(regionRequest("3", true, false, true)));
  loop_->runUntilIdle();
  EXPECT_EQ(source->starts, 1);
  // The first position only tells that the device is outside; the second crosses the edge and
  // fires both regions.
  source->moveTo(52.5400, 13.4050);
  source->moveTo(52.5210, 13.4050);
  EXPECT_EQ(delegate_->presented, (std::vector<std::string>{"2", "3"}));
  // Asking for the location is not asking to show notifications.
  EXPECT_EQ(center_->notificationSettings().authorizationStatus, AuthorizationStatus::NotDetermined);
}

TEST_F(UserNotificationCenterTest, TheLocationQuestionIsAskedOnceAndItsAnswerRemembered) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "refused");
    // The device is not moved in this test, so this request stays pending in the store and makes
    // the source of the next run start too.
    ASSERT_TRUE(center_->addNotificationRequest(regionRequest("1", true, false, false)));
    auto first = std::make_shared<AskingLocationSource>(allowed);
    center_->setLocationSource(first);
    loop_->runUntilIdle();
    EXPECT_EQ(first->questions, 1);
    EXPECT_EQ(first->answers, std::vector<bool>{allowed});
    // The next run would hear the other answer, were it asked again.
    open();
    // This source would give the opposite answer, so hearing the earlier one proves that it came
    // from the store.
    auto next = std::make_shared<AskingLocationSource>(!allowed);
    center_->setLocationSource(next);
    loop_->runUntilIdle();
    EXPECT_EQ(next->starts, 1);
    EXPECT_EQ(next->questions, 0);
    EXPECT_EQ(next->answers, std::vector<bool>{allowed});
    // A first run on fresh data for the next case.
    UserNotificationCenter::setCurrentNotificationCenter(nullptr);
    center_.reset();
    std::filesystem::remove_all(dir_);
    open();
  }
}

// What a page can do through the File service: write the notification store in the
// container, here an answer of the kind the store once kept.
TEST_F(UserNotificationCenterTest, AnAnswerWrittenIntoTheNotificationStoreGrantsNothing) {
  UserNotificationCenter::setCurrentNotificationCenter(nullptr);
  center_.reset();
  {
    NotificationStore planted(notificationFile());
    ASSERT_TRUE(planted.setSetting("authorization", "granted"));
    ASSERT_TRUE(planted.setSetting("location-authorization", "granted"));
  }
  open();
  EXPECT_EQ(center_->notificationSettings().authorizationStatus, AuthorizationStatus::NotDetermined);
  display_->setAuthorizationAnswer(false);
  std::vector<bool> answers;
  center_->requestAuthorization([&](bool granted) { answers.push_back(granted); });
  ASSERT_TRUE(center_->addNotificationRequest(regionRequest("1", true, false, false)));
  auto source = std::make_shared<AskingLocationSource>(false);
  center_->setLocationSource(source);
  loop_->runUntilIdle();
  EXPECT_EQ(display_->authorizationQuestions(), 1);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(source->questions, 1);
  EXPECT_EQ(source->answers, std::vector<bool>{false});
}

TEST_F(UserNotificationCenterTest, RegionTriggersShareTheLocationAnswerOfTheWebPage) {
  // The answer the page's geolocation question left.
  ASSERT_TRUE(PermissionStore::current()->remember(PermissionStore::kLocation, true));
  ASSERT_TRUE(center_->addNotificationRequest(regionRequest("1", true, false, false)));
  auto source = std::make_shared<AskingLocationSource>(false);
  center_->setLocationSource(source);
  loop_->runUntilIdle();
  EXPECT_EQ(source->questions, 0);
  EXPECT_EQ(source->answers, std::vector<bool>{true});
}

}  // namespace
}  // namespace twk
