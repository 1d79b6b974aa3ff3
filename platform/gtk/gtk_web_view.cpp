#include "platform/gtk/gtk_web_view.hpp"

#include "platform/foundation/run_loop.hpp"
#include "platform/foundation/scope_exit.hpp"
#include "platform/glib/glib_box.hpp"
#include "platform/gtk/content_rule_list.hpp"
#include "platform/gtk/gtk_downloads.hpp"
#include "platform/gtk/gtk_dropped_files.hpp"
#include "platform/gtk/gtk_web_automation.hpp"
#include "platform/gtk/gtk_web_backend.hpp"
#include "platform/gtk/gtk_web_permissions.hpp"
#include "platform/gtk/script_message_bridge.hpp"
#include "platform/web/completion_once.hpp"
#include "platform/web_extension/script_peer_wire.hpp"

#include <webkit/webkit.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace twk {

namespace {

constexpr const char* kWrapperKey = "tanwick-web-view";

WebError errorOf(const GError* error) {
  WebError result{g_quark_to_string(error->domain), error->code, error->message ? error->message : "", false};
  result.cancelled =
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  return result;
}

NavigationType navigationTypeOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER: return NavigationType::Other;
  }
  return NavigationType::Other;
}

NavigationAction actionOf(WebKitNavigationAction* action, NavigationTarget target) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  return NavigationAction{URLRequest{Url::parse(uri ? uri : "").value_or(*Url::parse("about:blank"))},
                          navigationTypeOf(webkit_navigation_action_get_navigation_type(action)), target};
}

}  // namespace

// The signal handlers of a web view; each finds its wrapper through the user data.
struct GtkWebView::Signals {
  static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               GtkWebView* self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      return self->refuseFailedPage(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;  // new windows: see `create`
    auto delegate = self->navigationDelegate();
    if (!delegate) return FALSE;
    auto* navigation =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (gtkIsDownloadNavigation(navigation)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    const auto action = actionOf(navigation, NavigationTarget::ExistingFrame);
    g_object_ref(decision);
    CompletionOnce<NavigationActionPolicy> decide(
        [decision](NavigationActionPolicy policy) {
          if (policy == NavigationActionPolicy::Allow) {
            webkit_policy_decision_use(decision);
          } else {
            webkit_policy_decision_ignore(decision);
          }
          g_object_unref(decision);
        },
        std::tuple<NavigationActionPolicy>(NavigationActionPolicy::Cancel));
    delegate->decidePolicyForNavigationAction(*self, action, decide);
    return TRUE;
  }

  static void loadChanged(WebKitWebView*, WebKitLoadEvent event, GtkWebView* self) {
    auto delegate = self->navigationDelegate();
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        self->currentNavigation_ = self->requestedNavigation_ ? *self->requestedNavigation_ : self->nextNavigation_++;
        self->requestedNavigation_.reset();
        self->committed_ = false;
        self->failed_ = false;
        if (delegate) delegate->didStartProvisionalNavigation(*self, self->currentNavigation_);
        break;
      case WEBKIT_LOAD_COMMITTED:
        self->committed_ = true;
        // The frames of the page before have gone with it.
        self->framesOfPage_.clear();
        break;
      case WEBKIT_LOAD_FINISHED:
        // WebKitGTK ends a failed load too; its failure was reported already.
        if (!self->failed_ && delegate) delegate->didFinishNavigation(*self, self->currentNavigation_);
        break;
      case WEBKIT_LOAD_REDIRECTED: break;
    }
  }

  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, const char*, GError* error, GtkWebView* self) {
    self->failed_ = true;
    // A page refused for its status ends as an interrupted load; the status is the reason.
    const WebError reason = self->refusedPage_.value_or(errorOf(error));
    self->refusedPage_.reset();
    if (auto delegate = self->navigationDelegate()) {
      if (self->committed_) {
        delegate->didFailNavigation(*self, self->currentNavigation_, reason);
      } else {
        delegate->didFailProvisionalNavigation(*self, self->currentNavigation_, reason);
      }
    }
    return TRUE;  // no built-in error page: the view keeps what it shows
  }

  static void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, GtkWebView* self) {
    const auto keepAlive = self->shared_from_this();
    self->abandonRequests(WebError{g_quark_to_string(WEBKIT_JAVASCRIPT_ERROR), WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED,
                                   "The page's web process ended before it answered", false});
    if (auto delegate = self->navigationDelegate()) delegate->webContentProcessDidTerminate(*self);
  }

  static gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, GtkWebView* self) {
    auto delegate = self->uiDelegate();
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    if (!delegate) {
      // Without a delegate the page's dialogs are dismissed; leaving a page is never held up.
      if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      return TRUE;
    }
    const std::string message = webkit_script_dialog_get_message(dialog);
    webkit_script_dialog_ref(dialog);
    // WebKit does not let a dialog be closed inside its own signal: answers given at
    // once close it on the next turn.
    auto close = [dialog] {
      mainRunLoop().post([dialog] {
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
      });
    };
    switch (type) {
      case WEBKIT_SCRIPT_DIALOG_ALERT:
        delegate->runJavaScriptAlertPanel(*self, message, CompletionOnce<>(close, std::tuple<>()));
        break;
      case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        delegate->runJavaScriptConfirmPanel(*self, message,
                                            CompletionOnce<bool>(
                                                [dialog, close](bool confirmed) {
                                                  webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
                                                  close();
                                                },
                                                std::tuple<bool>(false)));
        break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT: {
        const char* defaultText = webkit_script_dialog_prompt_get_default_text(dialog);
        delegate->runJavaScriptTextInputPanel(*self, message,
                                              defaultText ? std::optional<std::string>(defaultText) : std::nullopt,
                                              CompletionOnce<std::optional<std::string>>(
                                                  [dialog, close](std::optional<std::string> text) {
                                                    // Without a text the page's prompt() returns null.
                                                    if (text)
                                                      webkit_script_dialog_prompt_set_text(dialog, text->c_str());
                                                    close();
                                                  },
                                                  std::tuple<std::optional<std::string>>()));
        break;
      }
      case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        delegate->runBeforeUnloadConfirmPanel(*self, CompletionOnce<bool>(
                                                         [dialog, close](bool leave) {
                                                           webkit_script_dialog_confirm_set_confirmed(dialog, leave);
                                                           close();
                                                         },
                                                         std::tuple<bool>(true)));
        break;
    }
    return TRUE;
  }

  static GtkWidget* create(WebKitWebView*, WebKitNavigationAction* navigation, GtkWebView* self) {
    auto delegate = self->uiDelegate();
    if (!delegate) return nullptr;
    WebViewConfiguration offered = self->configuration();
    offered.relatedWebView = self->self();
    auto action = actionOf(navigation, NavigationTarget::NewWindow);
    // WebKitGTK does not tell which frame asked: any of the page's may have.
    action.possibleSourceFrames = self->framesOfPage_;
    auto created = delegate->createWebView(*self, offered, action, WindowFeatures{});
    auto view = std::dynamic_pointer_cast<GtkWebView>(created);
    // WebKit loads the request into the view it is given and sinks no reference of its own.
    return view ? view->widget() : nullptr;
  }

  static void close(WebKitWebView*, GtkWebView* self) {
    if (auto delegate = self->uiDelegate()) delegate->webViewDidClose(*self);
  }

  static gboolean userMessage(WebKitWebView*, WebKitUserMessage* message, GtkWebView* self) {
    auto news = script_message_bridge::readPeerMessage(webkit_user_message_get_name(message),
                                                       webkit_user_message_get_parameters(message));
    if (!news) return FALSE;
    if (news->kind == script_message_bridge::PeerNews::Kind::FrameStarted) {
      self->framesOfPage_.push_back(std::move(news->message.frameInfo));
      return TRUE;
    }
    const auto keepAlive = self->shared_from_this();
    // The requests the peer had run before the page posted come first, as their replies
    // would have.
    self->finishRequests(news->finishedRequest, std::move(news->outcomes));
    if (news->kind == script_message_bridge::PeerNews::Kind::Evaluated) return TRUE;
    // The peer sends to the view of its own page: this one.
    news->message.webView = self->self();
    // What handling the message asks the page to run goes once it has been handled, in one
    // message, instead of a turn of the main loop later: most of all the answers of its
    // commands.
    self->handlingPageMessage_ = true;
    const ScopeExit handled([self] {
      self->handlingPageMessage_ = false;
      self->sendEvaluations();
    });
    // The controller may be shared with other web views; it delivers by name.
    self->configuration().userContentController->deliver(news->message);
    return TRUE;
  }
};

GtkWebView::GtkWebView(ConstructionKey, const Rect& frame, const WebViewConfiguration& configuration,
                       GtkWebBackend& backend)
    : WebView(frame, configuration), backend_(backend.weak_from_this()), preferences_(configuration.preferences) {
  script_peer_wire::holdWireTypes();
  WebKitWebContext* context = backend.contextFor(configuration.processPool);
  for (const auto& [scheme, handler] : configuration.urlSchemeHandlers()) backend.registerScheme(context, scheme);
  userContent_ = webkit_user_content_manager_new();
  WebKitWebView* related = nullptr;
  if (auto relatedView = std::dynamic_pointer_cast<GtkWebView>(configuration.relatedWebView.lock())) {
    related = relatedView->view_;
  }
  // As in browsers, media that makes no sound may always start by itself; audible media
  // needs a gesture unless no media type requires one. (WebKitGTK does not tell audio
  // from video here: any type that needs a gesture makes all audible media need one.)
  g_autoptr(WebKitWebsitePolicies) policies = webkit_website_policies_new_with_policies(
      "autoplay",
      configuration.mediaTypesRequiringUserActionForPlayback == AudiovisualMediaTypes::None
          ? WEBKIT_AUTOPLAY_ALLOW
          : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND,
      nullptr);
  // A related view shares its relative's web context (and web process); WebKit refuses
  // to be given both. Under a WebDriver every view is the session's to drive.
  const gboolean automated = webAutomationEnabled();
  view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(
      related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", userContent_,
                             "website-policies", policies, "is-controlled-by-automation", automated, nullptr)
              : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", backend.networkSession(),
                             "user-content-manager", userContent_, "website-policies", policies,
                             "is-controlled-by-automation", automated, nullptr)));
  gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<int>(std::lround(frame.size.width)),
                              static_cast<int>(std::lround(frame.size.height)));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  standardUserAgent_ = webkit_settings_get_user_agent(settings);
  // WebKit writes the page's console from its web process, on the standard output that
  // process shares with the program, as "CONSOLE <source> <level> <url>:<line>:<column>
  // <message>"; uncaught errors come there with their own file and line.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, configuration.logsConsoleMessages);
  webkit_settings_set_enable_developer_extras(settings, configuration.developerExtrasEnabled);
  webkit_settings_set_media_playback_allows_inline(settings, configuration.allowsInlineMediaPlayback);
  // The autoplay policy above decides; this older switch would hold back muted media too.
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  applyUserAgent();
  setPreferences(preferences_);
}

void GtkWebView::attach() {
  glib::attach(view_, kWrapperKey,
               std::make_unique<std::weak_ptr<GtkWebView>>(std::static_pointer_cast<GtkWebView>(shared_from_this())));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(Signals::decidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(Signals::loadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(Signals::loadFailed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(Signals::webProcessTerminated), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(Signals::scriptDialog), this);
  g_signal_connect(view_, "create", G_CALLBACK(Signals::create), this);
  g_signal_connect(view_, "close", G_CALLBACK(Signals::close), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(Signals::userMessage), this);
  connectWebPermissions(view_);
  gtkDownloadFileLinks(view_, userContent_);
  gtkHandOverDroppedFiles(view_);
  contentObserver_ = configuration().userContentController->addChangeObserver([this] { syncUserContent(); });
  syncUserContent();
}

GtkWebView::~GtkWebView() {
  configuration().userContentController->removeChangeObserver(contentObserver_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_set_data(G_OBJECT(view_), kWrapperKey, nullptr);
  g_object_unref(userContent_);
  g_object_unref(view_);
}

std::shared_ptr<GtkWebView> GtkWebView::wrapperOf(WebKitWebView* view) {
  auto* wrapper = glib::attached<std::weak_ptr<GtkWebView>>(view, kWrapperKey);
  return wrapper ? wrapper->lock() : nullptr;
}

GtkWidget* GtkWebView::widget() const { return GTK_WIDGET(view_); }

int GtkWebView::refuseFailedPage(WebKitResponsePolicyDecision* decision) {
  // An application-scheme page that is not there answers 404 with an empty body, which
  // WebKit would show as a blank page. Like a missing file: page in file mode, it is a
  // failed load, so that it is logged and the error page shown.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const guint status = webkit_uri_response_get_status_code(response);
  const char* uri = webkit_uri_response_get_uri(response);
  auto url = Url::parse(uri ? uri : "");
  if (status < 400 || !url || !configuration().urlSchemeHandlerForURLScheme(url->scheme())) return FALSE;
  refusedPage_ =
      WebError{"WebKitNetworkError", static_cast<int>(status),
               url->absoluteString() + ": " + std::to_string(status) + " " + soup_status_get_phrase(status), false};
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

void GtkWebView::syncUserContent() {
  const auto& controller = *configuration().userContentController;
  const auto names = controller.scriptMessageHandlerNames();
  webkit_user_content_manager_remove_all_scripts(userContent_);
  gtkAddFileLinkDownloads(userContent_);
  gtkAddDroppedFilesScript(userContent_);
  auto add = [this](const std::string& source, WebKitUserContentInjectedFrames frames,
                    WebKitUserScriptInjectionTime time) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), frames, time, nullptr, nullptr);
    webkit_user_content_manager_add_script(userContent_, script);
    webkit_user_script_unref(script);
  };
  if (!names.empty()) {
    add(script_message_bridge::pageScript(names), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  }
  for (const auto& script : controller.userScripts()) {
    add(script.source,
        script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        script.injectionTime == UserScriptInjectionTime::AtDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                                         : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }
  // WebKit refuses the loads itself, knowing which frame asks for each (a scheme handler
  // hears only of the web view); it compiles the rules first.
  webkit_user_content_manager_remove_all_filters(userContent_);
  const std::string rules = contentRuleListOf(controller.resourceLoadRestrictions());
  auto backend = backend_.lock();
  if (rules.empty() || !backend) return;
  contentFiltersReady_ = false;
  const std::uint64_t generation = ++contentFilterGeneration_;
  backend->contentFilterFor(rules,
                            [view = std::weak_ptr<GtkWebView>(std::static_pointer_cast<GtkWebView>(shared_from_this())),
                             generation](WebKitUserContentFilter* filter) {
                              auto self = view.lock();
                              if (!self || generation != self->contentFilterGeneration_) return;
                              // Without its restrictions no page loads.
                              if (!filter) return;
                              webkit_user_content_manager_add_filter(self->userContent_, filter);
                              self->contentFiltersReady_ = true;
                              auto held = std::move(self->heldLoads_);
                              self->heldLoads_.clear();
                              for (auto& load : held) load();
                            });
}

void GtkWebView::whenContentFiltersReady(std::function<void()> load) {
  if (contentFiltersReady_) {
    load();
  } else {
    heldLoads_.push_back(std::move(load));
  }
}

NavigationId GtkWebView::beginLoad() {
  requestedNavigation_ = nextNavigation_++;
  return *requestedNavigation_;
}

std::optional<NavigationId> GtkWebView::loadRequest(const URLRequest& request) {
  const NavigationId navigation = beginLoad();
  whenContentFiltersReady([this, uri = request.url.absoluteString()] {
    g_autoptr(WebKitURIRequest) webKitRequest = webkit_uri_request_new(uri.c_str());
    webkit_web_view_load_request(view_, webKitRequest);
  });
  return navigation;
}

std::optional<NavigationId> GtkWebView::loadHTMLString(const std::string& html, const std::optional<Url>& baseURL) {
  const NavigationId navigation = beginLoad();
  whenContentFiltersReady([this, html, base = baseURL ? std::optional(baseURL->absoluteString()) : std::nullopt] {
    webkit_web_view_load_html(view_, html.c_str(), base ? base->c_str() : nullptr);
  });
  return navigation;
}

std::optional<NavigationId> GtkWebView::loadFileURL(const Url& url, const Url&) {
  // WebKitGTK lets a file: page read the files it loads as subresources wherever they
  // are; there is no narrower grant to give.
  const NavigationId navigation = beginLoad();
  whenContentFiltersReady([this, uri = url.absoluteString()] { webkit_web_view_load_uri(view_, uri.c_str()); });
  return navigation;
}

std::optional<NavigationId> GtkWebView::reload() {
  const NavigationId navigation = beginLoad();
  whenContentFiltersReady([this] { webkit_web_view_reload(view_); });
  return navigation;
}

void GtkWebView::evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) {
  queueEvaluation({javaScript, std::nullopt, std::move(completion)});
}

void GtkWebView::callJavaScript(const std::string& functionBody, Json arguments, EvaluationCompletion completion) {
  queueEvaluation({functionBody, std::move(arguments), std::move(completion)});
}

void GtkWebView::queueEvaluation(PendingEvaluation evaluation) {
  if (pendingEvaluations_.empty() && !handlingPageMessage_) {
    mainRunLoop().post([view = std::weak_ptr<GtkWebView>(std::static_pointer_cast<GtkWebView>(shared_from_this()))] {
      if (auto self = view.lock()) self->sendEvaluations();
    });
  }
  if (auto completion = std::move(evaluation.completion)) {
    // Answered once whatever happens to the page, the view or the reply.
    CompletionOnce<std::optional<Json>, std::optional<WebError>> once(
        [completion = std::move(completion)](std::optional<Json> result, std::optional<WebError> error) {
          completion(result, error);
        },
        {std::nullopt, WebError{g_quark_to_string(WEBKIT_JAVASCRIPT_ERROR), WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED,
                                "The web view went away before the page answered", false}});
    evaluation.completion = [once](const std::optional<Json>& result, const std::optional<WebError>& error) {
      once(result, error);
    };
  }
  pendingEvaluations_.push_back(std::move(evaluation));
}

void GtkWebView::sendEvaluations() {
  if (pendingEvaluations_.empty()) return;
  std::vector<script_message_bridge::Script> scripts;
  RequestCompletions completions;
  for (auto& pending : pendingEvaluations_) {
    const bool answered = pending.completion != nullptr;
    if (answered) completions.emplace_back(scripts.size(), std::move(pending.completion));
    scripts.push_back({std::move(pending.text), std::move(pending.arguments), answered});
  }
  pendingEvaluations_.clear();
  const std::uint64_t number = ++lastRequest_;
  if (!completions.empty()) awaitingPeer_.emplace(number, std::move(completions));
  // No reply: the peer says which requests it ran, and their outcomes, in messages of its
  // own (see finishRequests).
  const auto messages = script_message_bridge::evaluationRequest(number, std::move(scripts));
  for (GVariant* text : messages.textsAhead) {
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(script_peer_wire::kEvaluationText, text),
                                         nullptr, nullptr, nullptr);
  }
  webkit_web_view_send_message_to_page(view_, webkit_user_message_new(script_peer_wire::kEvaluate, messages.request),
                                       nullptr, nullptr, nullptr);
}

void GtkWebView::finishRequests(
    std::uint64_t number, std::vector<std::pair<std::size_t, script_message_bridge::EvaluationOutcome>> outcomes) {
  // Taken out first: a completion may send more requests, or end the view.
  std::vector<std::pair<std::uint64_t, RequestCompletions>> finished;
  for (auto request = awaitingPeer_.begin(); request != awaitingPeer_.end() && request->first <= number;) {
    finished.emplace_back(request->first, std::move(request->second));
    request = awaitingPeer_.erase(request);
  }
  // Only the last request's outcomes are told; any other outcome is undefined.
  for (auto& [request, completions] : finished) {
    for (auto& [place, completion] : completions) {
      const auto told = request != number
                            ? outcomes.end()
                            : std::find_if(outcomes.begin(), outcomes.end(),
                                           [place = place](const auto& outcome) { return outcome.first == place; });
      if (told == outcomes.end()) {
        completion(std::nullopt, std::nullopt);
      } else {
        completion(told->second.first, told->second.second);
      }
    }
  }
}

void GtkWebView::abandonRequests(const WebError& error) {
  auto abandoned = std::move(awaitingPeer_);
  awaitingPeer_.clear();
  for (auto& [number, completions] : abandoned) {
    for (auto& [place, completion] : completions) completion(std::nullopt, error);
  }
}

std::optional<Url> GtkWebView::URL() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri ? Url::parse(uri) : std::nullopt;
}

std::optional<std::string> GtkWebView::title() const {
  // A loaded page without a title element has an empty title, not none.
  if (const char* title = webkit_web_view_get_title(view_)) return std::string(title);
  return webkit_web_view_get_uri(view_) ? std::optional<std::string>("") : std::nullopt;
}

void GtkWebView::setCustomUserAgent(const std::optional<std::string>& userAgent) {
  customUserAgent_ = userAgent;
  applyUserAgent();
}

void GtkWebView::applyUserAgent() {
  std::string userAgent = standardUserAgent_;
  const auto& applicationName = configuration().applicationNameForUserAgent;
  const auto start = applicationName.find_first_not_of(' ');
  if (start != std::string::npos) userAgent += " " + applicationName.substr(start);
  webkit_settings_set_user_agent(webkit_web_view_get_settings(view_),
                                 customUserAgent_ ? customUserAgent_->c_str() : userAgent.c_str());
}

bool GtkWebView::allowsBackForwardNavigationGestures() const {
  return webkit_settings_get_enable_back_forward_navigation_gestures(webkit_web_view_get_settings(view_));
}

void GtkWebView::setAllowsBackForwardNavigationGestures(bool allows) {
  webkit_settings_set_enable_back_forward_navigation_gestures(webkit_web_view_get_settings(view_), allows);
}

void GtkWebView::setPreferences(const WebPreferences& preferences) {
  preferences_ = preferences;
  webkit_settings_set_minimum_font_size(webkit_web_view_get_settings(view_),
                                        static_cast<guint32>(std::lround(std::max(0.0, preferences.minimumFontSize))));
}

}  // namespace twk
