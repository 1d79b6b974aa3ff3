#include "platform/web_extension/script_peer.hpp"

#include "platform/foundation/utf16_length.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/web/script_message.hpp"
#include "platform/web_extension/script_peer_request.hpp"
#include "platform/web_extension/script_peer_wire.hpp"

#include <webkit/webkit-web-process-extension.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace twk {
namespace {

namespace wire = script_peer_wire;

WebKitWebProcessExtension* theExtension = nullptr;
// Where frames are read and statements' promise reactions are run: page scripts never
// reach this world.
WebKitScriptWorld* peerWorld = nullptr;

// What a document's peer knows: the page it belongs to and its frame, read when its
// window was made.
struct DocumentPeer {
  guint64 pageId = 0;
  GVariant* frame = nullptr;  // wire::kFrameType

  DocumentPeer(guint64 page, GVariant* frameVariant) : pageId(page), frame(g_variant_ref_sink(frameVariant)) {}
  ~DocumentPeer() { g_variant_unref(frame); }
  DocumentPeer(const DocumentPeer&) = delete;
  DocumentPeer& operator=(const DocumentPeer&) = delete;
};
using SharedPeer = std::shared_ptr<DocumentPeer>;

using BytesPtr = std::unique_ptr<GBytes, decltype(&g_bytes_unref)>;

// What the peer keeps on each page: its main frame, as its window was last made, the
// function that runs the promise reactions of that document's scripts, the functions the
// view called in that document, made once each, by parameter names and body, how far the
// view's requests were run and how far the view knows it, and the texts that came ahead
// of the view's next request.
struct PageState {
  GWeakRef mainFrame;
  JSCValue* runReactions = nullptr;
  std::map<std::string, JSCValue*> functions;
  guint64 finished = 0;
  guint64 acknowledged = 0;
  guint quietAcknowledgement = 0;  // the source that tells the view when the page is quiet
  std::deque<BytesPtr> textsAhead;

  PageState() { g_weak_ref_init(&mainFrame, nullptr); }
  ~PageState() {
    g_weak_ref_clear(&mainFrame);
    forgetDocument();
    if (quietAcknowledgement) g_source_remove(quietAcknowledgement);
  }
  void forgetDocument() {
    g_clear_object(&runReactions);
    for (auto& [key, function] : functions) g_object_unref(function);
    functions.clear();
  }
  PageState(const PageState&) = delete;
  PageState& operator=(const PageState&) = delete;
};
constexpr const char* kPageStateKey = "tanwick-script-peer";

PageState& stateOf(WebKitWebPage* page) {
  if (auto* state = glib::attached<PageState>(page, kPageStateKey)) return *state;
  return glib::attach(page, kPageStateKey, std::make_unique<PageState>());
}

void sendToView(WebKitWebPage* page, const char* name, GVariant* parameters) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr, nullptr, nullptr);
}

void sendToView(guint64 pageId, const char* name, GVariant* parameters) {
  WebKitWebPage* page = webkit_web_process_extension_get_page(theExtension, pageId);
  if (!page) {
    g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  sendToView(page, name, parameters);
}

GVariant* frameOf(WebKitFrame* frame) {
  // `location` and `origin` of this world are the frame's own, whatever the page did to
  // its own. The document's origin is `origin`: `location.origin` is made from the URL,
  // which for a srcdoc frame says nothing of the parent's origin it has.
  g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, peerWorld);
  g_autoptr(JSCValue) origins = jsc_context_evaluate(
      context, "[self.origin].concat(Array.prototype.slice.call(location.ancestorOrigins||[])).join('\\n')", -1);
  g_autofree char* text = jsc_value_to_string(origins);
  g_auto(GStrv) lines = g_strsplit(text ? text : "", "\n", -1);
  const char* uri = webkit_frame_get_uri(frame);
  const char* origin = lines[0] ? lines[0] : "";
  return g_variant_new(wire::formatOf(wire::kFrameType, "(bss^as)"), webkit_frame_is_main_frame(frame), uri ? uri : "",
                       origin, lines[0] ? lines + 1 : lines);
}

// The bytes of a Uint8Array the page script made of a text, copied: the page's memory is
// the page's. Null for anything else.
GVariant* textBytesOf(JSCValue* text) {
  if (!jsc_value_is_typed_array(text) || jsc_value_typed_array_get_type(text) != JSC_TYPED_ARRAY_UINT8) return nullptr;
  gsize length = 0;
  const void* data = jsc_value_typed_array_get_data(text, &length);
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data, length, 1);
}

// Sends what the page posted: `textBytes` (floating, or null), when there is one, holds
// the bytes of a text that ends the body (an array, whose other elements `body` holds as
// JSON text), in `encoding`.
void send(JSCValue* name, JSCValue* body, GVariant* textBytes, wire::TextEncoding encoding, SharedPeer* peer) {
  if (!jsc_value_is_string(name) || !jsc_value_is_string(body)) {
    if (textBytes) g_variant_unref(g_variant_ref_sink(textBytes));
    return;
  }
  g_autofree char* nameText = jsc_value_to_string(name);
  char* bodyText = jsc_value_to_string(body);
  // The page script refuses a longer body before it comes here; this holds for any caller.
  const std::size_t textSize = textBytes ? g_variant_get_size(textBytes) : 0;
  const std::size_t bytes = std::strlen(bodyText) + textSize;
  if (bytes > kMaximumScriptMessageLength) {
    std::size_t length = utf16Length(bodyText);
    if (textBytes) {
      length += encoding == wire::TextEncoding::Latin1
                    ? textSize
                    : utf16Length(std::string_view(static_cast<const char*>(g_variant_get_data(textBytes)), textSize));
    }
    if (length > kMaximumScriptMessageLength) {
      if (textBytes) g_variant_unref(g_variant_ref_sink(textBytes));
      g_free(bodyText);
      sendToView((*peer)->pageId, wire::kRefusedMessage,
                 g_variant_new(wire::formatOf(wire::kRefusedMessageType, "(s@(bssas)t)"), nameText, (*peer)->frame,
                               static_cast<guint64>(length)));
      return;
    }
  }
  WebKitWebPage* page = webkit_web_process_extension_get_page(theExtension, (*peer)->pageId);
  if (!page) {
    g_free(bodyText);
    if (textBytes) g_variant_unref(g_variant_ref_sink(textBytes));
    return;
  }
  // The message tells the view how far its requests were run, as a reply would have.
  PageState& state = stateOf(page);
  state.acknowledged = state.finished;
  GVariant* parts[] = {g_variant_new_uint64(state.finished),
                       g_variant_new_string(nameText),
                       (*peer)->frame,
                       g_variant_new_take_string(bodyText),
                       nullptr,
                       textBytes};
  if (!textBytes) {
    sendToView(page, wire::kScriptMessage, g_variant_new_tuple(parts, 4));
    return;
  }
  parts[4] = g_variant_new_byte(static_cast<guchar>(encoding));
  sendToView(page, wire::kScriptMessageWithText, g_variant_new_tuple(parts, 6));
}

void post(JSCValue* name, JSCValue* body, SharedPeer* peer) {
  send(name, body, nullptr, wire::TextEncoding::Utf8, peer);
}

// `text` is a Uint8Array of the text's code units when `latin1` is true, of its UTF-8
// otherwise. A function of its own: a native function called with fewer arguments than
// it takes costs the engine a quarter of a millisecond a call, which every post would pay.
void postWithText(JSCValue* name, JSCValue* body, JSCValue* text, JSCValue* latin1, SharedPeer* peer) {
  GVariant* textBytes = textBytesOf(text);
  if (!textBytes) return;
  send(name, body, textBytes, jsc_value_to_boolean(latin1) ? wire::TextEncoding::Latin1 : wire::TextEncoding::Utf8,
       peer);
}

// The page script's one call: the global goes, the view hears that the document started
// with the bridge in it, and the page script gets the document's post function, which
// holds the one that posts with a text as its member withText.
JSCValue* claim(SharedPeer* peer) {
  JSCContext* context = jsc_context_get_current();
  g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
  jsc_value_object_delete_property(global, wire::kPeerGlobal);
  sendToView((*peer)->pageId, wire::kFrameStarted, (*peer)->frame);
  JSCValue* function =
      jsc_value_new_function(context, nullptr, G_CALLBACK(post), glib::boxed(*peer), glib::freeBoxed<SharedPeer>,
                             G_TYPE_NONE, 2, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  g_autoptr(JSCValue) withText = jsc_value_new_function(context, nullptr, G_CALLBACK(postWithText), glib::boxed(*peer),
                                                        glib::freeBoxed<SharedPeer>, G_TYPE_NONE, 4, JSC_TYPE_VALUE,
                                                        JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_value_object_set_property(function, "withText", withText);
  return function;
}

void windowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (webkit_frame_is_main_frame(frame)) {
    PageState& state = stateOf(page);
    g_weak_ref_set(&state.mainFrame, frame);
    state.forgetDocument();
  }
  gpointer peer = glib::boxed(std::make_shared<DocumentPeer>(webkit_web_page_get_id(page), frameOf(frame)));
  g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
  g_autoptr(JSCValue) function =
      jsc_value_new_function(context, nullptr, G_CALLBACK(claim), peer, glib::freeBoxed<SharedPeer>, JSC_TYPE_VALUE, 0);
  g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, wire::kPeerGlobal, JSC_VALUE_PROPERTY_CONFIGURABLE, function);
}

// WebKit runs a document's promise reactions when its own script calls return to it, and
// a statement evaluated here is not one of those: a listener of an event target of the
// peer's world, which the page cannot see, is. Calling it after each statement runs the
// reactions that statement queued before the next one starts.
JSCValue* reactionRunner(PageState& state, WebKitFrame* mainFrame) {
  if (!state.runReactions) {
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(mainFrame, peerWorld);
    state.runReactions = jsc_context_evaluate(context,
                                              "(function(){var target=new EventTarget(),event=new Event('run');"
                                              "target.addEventListener('run',function(){});"
                                              "return function(){target.dispatchEvent(event);};})()",
                                              -1);
  }
  return state.runReactions;
}

// How WebKit describes an exception it reports: where it was raised, then the thrown value as text.
std::string describe(JSCException* exception, const char* statementURI) {
  const char* uri = jsc_exception_get_source_uri(exception);
  std::string text = uri ? uri : statementURI;
  if (const guint line = jsc_exception_get_line_number(exception)) {
    text += ":" + std::to_string(line);
    if (const guint column = jsc_exception_get_column_number(exception)) text += ":" + std::to_string(column);
  }
  g_autofree char* value = jsc_exception_to_string(exception);
  return text + ": " + (value ? value : "");
}

// A function of the document with these parameters (names joined by ",") and this body,
// made on first use, and called with one array that holds the arguments: one value made
// for a call, not one for each argument.
JSCValue* functionOf(PageState& state, JSCContext* context, const char* uri, std::string_view parameters,
                     std::string_view body) {
  std::string key;
  key.reserve(parameters.size() + 1 + body.size());
  key.append(parameters).append(1, '\n').append(body);
  if (auto found = state.functions.find(key); found != state.functions.end()) return found->second;
  std::string spread;
  if (!parameters.empty()) {
    const auto count = std::count(parameters.begin(), parameters.end(), ',') + 1;
    for (std::ptrdiff_t place = 0; place < count; ++place) {
      if (place > 0) spread += ',';
      spread += "a[" + std::to_string(place) + "]";
    }
  }
  const std::string source = "(function(){var f=function(" + std::string(parameters) + "){" + std::string(body) +
                             "\n};return function(a){return f(" + spread + ");};})()";
  JSCValue* function = jsc_context_evaluate_with_source_uri(context, source.c_str(), -1, uri, 1);
  if (!function || !jsc_value_is_function(function)) {
    if (function) g_object_unref(function);
    return nullptr;
  }
  state.functions.emplace(std::move(key), function);
  return function;
}

// The bytes as an ArrayBuffer of the document. Made by the engine and filled here: the
// engine keeps the memory of a document's buffers apart, and refuses one over memory of
// ours. Null, with an exception in the context, when there is no room for them.
JSCValue* arrayBufferOf(JSCContext* context, GVariant* bytes) {
  gsize size = 0;
  const void* data = g_variant_get_fixed_array(bytes, &size, 1);
  g_autoptr(JSCValue) array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
  if (!array || !jsc_value_is_typed_array(array)) {
    if (!jsc_context_get_exception(context)) jsc_context_throw(context, "No memory for the bytes of an argument");
    return nullptr;
  }
  gsize length = 0;
  if (size > 0) std::memcpy(jsc_value_typed_array_get_data(array, &length), data, size);
  return jsc_value_typed_array_get_buffer(array);
}

using VariantPtr = std::unique_ptr<GVariant, decltype(&g_variant_unref)>;
// The arguments of a script that travel beside its JSON text, each with its place among
// the arguments: bytes ("ay") or the UTF-8 of a long text.
template <typename Value>
using PlacedArguments = std::vector<std::pair<guint32, Value>>;
using PlacedBytes = PlacedArguments<VariantPtr>;
using PlacedTexts = PlacedArguments<BytesPtr>;

// A string of the document with the text of these UTF-8 bytes, which the view checked.
// Null, with an exception in the context, when there is no room for it.
JSCValue* stringOf(JSCContext* context, GBytes* utf8) {
  JSCValue* text = jsc_value_new_string_from_bytes(context, utf8);
  if (!text || !jsc_value_is_string(text)) {
    g_clear_object(&text);
    if (!jsc_context_get_exception(context)) jsc_context_throw(context, "No memory for the text of an argument");
  }
  return text;
}

// Puts a value in its place of the array; false, with the value's exception in the
// context, when it could not be made.
bool place(JSCValue* array, guint32 index, JSCValue* made) {
  g_autoptr(JSCValue) value = made;
  if (!value) return false;
  jsc_value_object_set_property_at_index(array, index, value);
  return true;
}

// The arguments of a call as one array of the document: read from their JSON text, then
// each of the bytes as an ArrayBuffer of its own in its place, and each long text as a
// string in its place. Null, with an exception in the context, for a text that is not
// JSON or bytes or a text there is no room for.
JSCValue* argumentsOf(JSCContext* context, const char* values, const PlacedBytes& bytes, const PlacedTexts& texts) {
  JSCValue* array = jsc_value_new_from_json(context, values);
  for (const auto& [index, buffer] : bytes) {
    if (array && !place(array, index, arrayBufferOf(context, buffer.get()))) g_clear_object(&array);
  }
  for (const auto& [index, text] : texts) {
    if (array && !place(array, index, stringOf(context, text.get()))) g_clear_object(&array);
  }
  return array;
}

// Calls the function with these parameters and body with the arguments. Its exception, if
// any, stays in the context.
JSCValue* call(PageState& state, JSCContext* context, const char* uri, const wire::RequestScript& script,
               const PlacedBytes& bytes, const PlacedTexts& texts) {
  JSCValue* function = functionOf(state, context, uri, script.parameters, script.text);
  if (!function) return nullptr;
  g_autoptr(JSCValue) arguments = argumentsOf(context, script.arguments.data(), bytes, texts);
  if (!arguments) return nullptr;
  return jsc_value_function_call(function, JSC_TYPE_VALUE, arguments, G_TYPE_NONE);
}

// The arguments of a request's scripts that travel beside it, each with the place of its
// script; most requests have none.
template <typename Value>
class RequestArguments {
 public:
  void add(guint32 scriptPlace, guint32 argumentPlace, Value value) {
    entries_.emplace_back(scriptPlace, std::pair(argumentPlace, std::move(value)));
  }

  // Those of the script at `place`, moved into `arguments`.
  void ofScript(guint32 place, PlacedArguments<Value>& arguments) {
    arguments.clear();
    for (auto& [scriptPlace, argument] : entries_) {
      if (scriptPlace == place) arguments.push_back(std::move(argument));
    }
  }

 private:
  std::vector<std::pair<guint32, std::pair<guint32, Value>>> entries_;
};

// The arguments of a request that are bytes ("a(uuay)").
RequestArguments<VariantPtr> requestBytes(GVariant* entries) {
  RequestArguments<VariantPtr> arguments;
  const gsize count = g_variant_n_children(entries);
  for (gsize index = 0; index < count; ++index) {
    g_autoptr(GVariant) entry = g_variant_get_child_value(entries, index);
    guint32 scriptPlace = 0;
    guint32 argumentPlace = 0;
    GVariant* bytes = nullptr;
    g_variant_get(entry, wire::formatOf(wire::kBytesArgumentType, "(uu@ay)"), &scriptPlace, &argumentPlace, &bytes);
    arguments.add(scriptPlace, argumentPlace, VariantPtr(bytes, g_variant_unref));
  }
  return arguments;
}

// The long texts of a request, which came ahead of it, at the places ("a(uu)") its entries
// give in that order; all are taken, whether their scripts run or not, so that the next
// request's texts are its own.
RequestArguments<BytesPtr> requestTexts(GVariant* places, std::deque<BytesPtr>& ahead) {
  RequestArguments<BytesPtr> texts;
  const gsize count = g_variant_n_children(places);
  // The view sends each text; none is missing but for a fault.
  for (gsize index = 0; index < count && !ahead.empty(); ++index) {
    guint32 scriptPlace = 0;
    guint32 argumentPlace = 0;
    g_variant_get_child(places, index, wire::formatOf(wire::kLongTextPlaceType, "(uu)"), &scriptPlace, &argumentPlace);
    texts.add(scriptPlace, argumentPlace, std::move(ahead.front()));
    ahead.pop_front();
  }
  return texts;
}

using Outcome = std::pair<wire::Outcome, std::string>;

// Runs one script of the request, with its arguments that are bytes, in the page's
// document; its outcome and its text, or nothing when its result is not wanted. `context`
// is the main frame's page world, `uri` its document's URL; without a main frame nothing
// runs.
std::optional<Outcome> run(PageState& state, WebKitFrame* mainFrame, JSCContext* context, const char* uri,
                           const wire::RequestScript& script, const PlacedBytes& bytes, const PlacedTexts& texts) {
  const bool wantsResult = script.wantsResult;
  if (!mainFrame) return wantsResult ? std::optional<Outcome>({wire::Outcome::NoDocument, ""}) : std::nullopt;
  jsc_context_clear_exception(context);
  g_autoptr(JSCValue) value = script.kind == wire::Script::FunctionCall
                                  ? call(state, context, uri, script, bytes, texts)
                                  : jsc_context_evaluate_with_source_uri(
                                        context, script.text.data(), static_cast<gssize>(script.text.size()), uri, 1);
  g_autoptr(JSCException) exception = jsc_context_get_exception(context);
  if (exception) g_object_ref(exception);
  jsc_context_clear_exception(context);
  g_autoptr(JSCValue) ran = jsc_value_function_call(reactionRunner(state, mainFrame), G_TYPE_NONE);
  if (!wantsResult) return std::nullopt;
  if (exception) return Outcome{wire::Outcome::Exception, describe(exception, uri)};
  if (!value || jsc_value_is_undefined(value)) return Outcome{wire::Outcome::Undefined, ""};
  g_autofree char* json = jsc_value_to_json(value, 0);
  if (json) return Outcome{wire::Outcome::Value, json};
  // JSON has no text for a function or a symbol; a big integer throws instead, and
  // WebKit gives no result for one.
  const bool threw = jsc_context_get_exception(context) != nullptr;
  jsc_context_clear_exception(context);
  return Outcome{threw ? wire::Outcome::Undefined : wire::Outcome::UnsupportedResult, ""};
}

// Tells the view that its requests ran, up to the last one finished, with `told`, the
// outcomes worth telling of that one ("a(uys)", floating).
void tellRequestsRan(WebKitWebPage* page, PageState& state, GVariant* told) {
  state.acknowledged = state.finished;
  sendToView(page, wire::kEvaluated,
             g_variant_new(wire::formatOf(wire::kEvaluatedType, "(t@a(uys))"), state.finished, told));
}

// Tells the view how far its requests ran when no message of the page has told it since:
// the page went quiet after requests whose outcomes had nothing to tell.
gboolean acknowledgeQuietly(gpointer data) {
  WebKitWebPage* page = webkit_web_process_extension_get_page(theExtension, *static_cast<guint64*>(data));
  if (!page) return G_SOURCE_REMOVE;
  PageState& state = stateOf(page);
  state.quietAcknowledgement = 0;
  if (state.acknowledged < state.finished) {
    tellRequestsRan(page, state, g_variant_new_array(G_VARIANT_TYPE(wire::kToldOutcomeType), nullptr, 0));
  }
  return G_SOURCE_REMOVE;
}

gboolean messageReceived(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (std::strcmp(name, wire::kEvaluationText) == 0) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) return FALSE;
    // The bytes of the message, not a copy of them.
    stateOf(page).textsAhead.emplace_back(g_variant_get_data_as_bytes(parameters), g_bytes_unref);
    return TRUE;
  }
  if (std::strcmp(name, wire::kEvaluate) != 0) return FALSE;
  GVariant* request = parameters;
  if (!request || !g_variant_is_of_type(request, G_VARIANT_TYPE(wire::kEvaluateType))) return FALSE;
  g_autoptr(GVariant) numberValue = g_variant_get_child_value(request, 0);
  g_autoptr(GVariant) scriptsValue = g_variant_get_child_value(request, 1);
  g_autoptr(GVariant) bytesValue = g_variant_get_child_value(request, 2);
  g_autoptr(GVariant) textPlaces = g_variant_get_child_value(request, 3);
  const guint64 number = g_variant_get_uint64(numberValue);
  gsize scriptsSize = 0;
  const auto* scriptBytes = static_cast<const char*>(g_variant_get_fixed_array(scriptsValue, &scriptsSize, 1));
  const std::string_view scripts(scriptBytes, scriptsSize);
  auto byteArguments = requestBytes(bytesValue);
  PageState& state = stateOf(page);
  auto longTexts = requestTexts(textPlaces, state.textsAhead);
  g_autoptr(WebKitFrame) mainFrame = static_cast<WebKitFrame*>(g_weak_ref_get(&state.mainFrame));
  GVariantBuilder told;
  g_variant_builder_init(&told, G_VARIANT_TYPE(wire::kToldOutcomesType));
  bool telling = false;
  bool resultsWanted = false;
  // Held for the whole message: the wrapper of the page world's context is made once, not
  // once a script. No script replaces the main frame's window while they run.
  g_autoptr(JSCContext) context = mainFrame ? webkit_frame_get_js_context(mainFrame) : nullptr;
  const char* frameURI = mainFrame ? webkit_frame_get_uri(mainFrame) : nullptr;
  const std::string uri = frameURI ? frameURI : "";
  guint32 place = 0;
  wire::RequestScript script;
  PlacedBytes bytes;
  PlacedTexts texts;
  for (std::size_t offset = 0; wire::readScript(scripts, offset, script);) {
    byteArguments.ofScript(place, bytes);
    longTexts.ofScript(place, texts);
    if (const auto outcome = run(state, mainFrame, context, uri.c_str(), script, bytes, texts)) {
      resultsWanted = true;
      if (outcome->first != wire::Outcome::Undefined) {
        g_variant_builder_add(&told, wire::kToldOutcomeType, place, static_cast<guchar>(outcome->first),
                              outcome->second.c_str());
        telling = true;
      }
    }
    ++place;
  }
  state.finished = number;
  if (telling) {
    tellRequestsRan(page, state, g_variant_builder_end(&told));
    return TRUE;
  }
  g_variant_builder_clear(&told);
  if (resultsWanted && !state.quietAcknowledgement) {
    auto* pageId = g_new(guint64, 1);
    *pageId = webkit_web_page_get_id(page);
    state.quietAcknowledgement = g_timeout_add_full(G_PRIORITY_DEFAULT, wire::kQuietAcknowledgementMilliseconds,
                                                    acknowledgeQuietly, pageId, g_free);
  }
  return TRUE;
}

void pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(messageReceived), nullptr);
}

}  // namespace

void installScriptPeer(WebKitWebProcessExtension* extension) {
  theExtension = extension;
  wire::holdWireTypes();
  peerWorld = webkit_script_world_new_with_name("tanwick-script-peer");
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(windowObjectCleared),
                   nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
}

}  // namespace twk
