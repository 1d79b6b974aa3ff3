/*
 * Turns notification requests and categories into JSON and back, the form in which they are
 * stored. The helpers in the unnamed namespace each handle one nested part: calendar fields,
 * trigger or action. Reading relies on exceptions: a helper that meets a missing key or a wrong
 * type throws, and the two public decoders catch it and answer nothing instead of a half-filled
 * value. Each encoder and its decoder must agree on key names, since text already stored is read
 * back with them.
 */
#include "platform/notifications/notification_types.hpp"

namespace twk {

namespace {

// Absent fields are left out and not written as null, so "matches any value" survives the round
// trip. With only hour 9 and minute 30 set, the result is {"hour":9,"minute":30}.
Json encodeComponents(const DateComponents& c) {
  Json json = Json::object();
  auto put = [&json](const char* key, const std::optional<std::int64_t>& value) {
    if (value) json[key] = *value;
  };
  put("year", c.year);
  put("month", c.month);
  put("day", c.day);
  put("hour", c.hour);
  put("minute", c.minute);
  put("second", c.second);
  put("weekday", c.weekday);
  put("weekdayOrdinal", c.weekdayOrdinal);
  put("weekOfYear", c.weekOfYear);
  put("weekOfMonth", c.weekOfMonth);
  put("quarter", c.quarter);
  if (!c.timeZone.empty()) json["timeZone"] = c.timeZone;
  return json;
}

// More lenient than the other decoders: a calendar field that is missing or not an integer becomes
// absent instead of throwing.
DateComponents decodeComponents(const Json& json) {
  DateComponents c;
  auto get = [&json](const char* key) -> std::optional<std::int64_t> {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
  };
  c.year = get("year");
  c.month = get("month");
  c.day = get("day");
  c.hour = get("hour");
  c.minute = get("minute");
  c.second = get("second");
  c.weekday = get("weekday");
  c.weekdayOrdinal = get("weekdayOrdinal");
  c.weekOfYear = get("weekOfYear");
  c.weekOfMonth = get("weekOfMonth");
  c.quarter = get("quarter");
  // A missing zone reads as empty, meaning the process time zone. A zone that is not a string
  // throws, and decodeRequest then gives up the whole request.
  c.timeZone = json.value("timeZone", "");
  return c;
}

// The "kind" text is what decodeTrigger chooses by. The last branch takes whatever is neither
// calendar nor interval, so a new trigger type needs its own branch here and its own kind there.
Json encodeTrigger(const NotificationTrigger& trigger) {
  return std::visit(
      [](const auto& t) -> Json {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, CalendarTrigger>) {
          return {{"kind", "calendar"}, {"components", encodeComponents(t.dateComponents)}, {"repeats", t.repeats}};
        } else if constexpr (std::is_same_v<T, TimeIntervalTrigger>) {
          return {{"kind", "interval"}, {"interval", t.timeInterval}, {"repeats", t.repeats}};
        } else {
          return {{"kind", "location"},
                  {"latitude", t.region.latitude},
                  {"longitude", t.region.longitude},
                  {"radius", t.region.radius},
                  {"identifier", t.region.identifier},
                  {"onEntry", t.region.notifyOnEntry},
                  {"onExit", t.region.notifyOnExit},
                  {"repeats", t.repeats}};
        }
      },
      trigger);
}

NotificationTrigger decodeTrigger(const Json& json) {
  const std::string kind = json.at("kind").get<std::string>();
  const bool repeats = json.at("repeats").get<bool>();
  if (kind == "calendar") return CalendarTrigger{decodeComponents(json.at("components")), repeats};
  if (kind == "interval") return TimeIntervalTrigger{json.at("interval").get<double>(), repeats};
  if (kind == "location") {
    return LocationTrigger{
        {json.at("latitude").get<double>(), json.at("longitude").get<double>(), json.at("radius").get<double>(),
         json.at("identifier").get<std::string>(), json.at("onEntry").get<bool>(), json.at("onExit").get<bool>()},
        repeats};
  }
  // Thrown as one of the JSON library's own exceptions, so the single catch in decodeRequest
  // treats an unknown kind like a missing key.
  throw Json::other_error::create(501, "unknown trigger kind " + kind, &json);
}

Json encodeAction(const NotificationAction& a) {
  return {{"identifier", a.identifier},
          {"title", a.title},
          {"options", a.options},
          {"textInput", a.textInput},
          {"buttonTitle", a.textInputButtonTitle},
          {"placeholder", a.textInputPlaceholder}};
}

// The values are matched to the fields of NotificationAction by position. Four of them are
// strings, so reordering the struct's members could swap them without a compile error.
NotificationAction decodeAction(const Json& json) {
  return {json.at("identifier").get<std::string>(),  json.at("title").get<std::string>(),
          json.at("options").get<unsigned>(),        json.at("textInput").get<bool>(),
          json.at("buttonTitle").get<std::string>(), json.at("placeholder").get<std::string>()};
}

}  // namespace

// Compiles only while every trigger type in the variant has a repeats member.
bool triggerRepeats(const NotificationTrigger& trigger) {
  return std::visit([](const auto& t) { return t.repeats; }, trigger);
}

// Sound and badge are written only when set. The attachments array is written even when empty,
// because decodeRequest requires the key.
Json encodeRequest(const NotificationRequest& request) {
  const auto& c = request.content;
  Json content = {{"title", c.title},       {"subtitle", c.subtitle},
                  {"body", c.body},         {"category", c.categoryIdentifier},
                  {"userInfo", c.userInfo}, {"attachments", Json::array()}};
  if (c.sound) content["sound"] = {{"default", c.sound->isDefault}, {"name", c.sound->name}};
  if (c.badge) content["badge"] = *c.badge;
  for (const auto& a : c.attachments)
    content["attachments"].push_back({{"identifier", a.identifier}, {"path", a.path}});
  return {{"identifier", request.identifier}, {"content", content}, {"trigger", encodeTrigger(request.trigger)}};
}

// Sound and badge may be missing; every other key read here is required. User info is taken as
// whatever JSON it is, with no check of its type.
std::optional<NotificationRequest> decodeRequest(const Json& json) {
  try {
    NotificationRequest request;
    request.identifier = json.at("identifier").get<std::string>();
    const auto& content = json.at("content");
    auto& c = request.content;
    c.title = content.at("title").get<std::string>();
    c.subtitle = content.at("subtitle").get<std::string>();
    c.body = content.at("body").get<std::string>();
    c.categoryIdentifier = content.at("category").get<std::string>();
    c.userInfo = content.at("userInfo");
    if (content.contains("sound")) {
      c.sound =
          NotificationSound{content["sound"].at("default").get<bool>(), content["sound"].at("name").get<std::string>()};
    }
    if (content.contains("badge")) c.badge = content["badge"].get<std::int32_t>();
    for (const auto& a : content.at("attachments")) {
      c.attachments.push_back({a.at("identifier").get<std::string>(), a.at("path").get<std::string>()});
    }
    request.trigger = decodeTrigger(json.at("trigger"));
    return request;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

Json encodeCategory(const NotificationCategory& category) {
  Json actions = Json::array();
  for (const auto& action : category.actions) actions.push_back(encodeAction(action));
  return {{"identifier", category.identifier}, {"actions", actions}, {"options", category.options}};
}

// One unreadable action discards the whole category, so a category never comes back with part of
// its buttons.
std::optional<NotificationCategory> decodeCategory(const Json& json) {
  try {
    NotificationCategory category{json.at("identifier").get<std::string>(), {}, json.at("options").get<unsigned>()};
    for (const auto& action : json.at("actions")) category.actions.push_back(decodeAction(action));
    return category;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace twk
