#pragma once
// The web view of the real program: a WebKitGTK 6.0 WebKitWebView.
//
// Script messages and evaluations. WebKitGTK's script message API tells a handler nothing
// about the frame that posted a message, and a page's sub-frames (remote ones included)
// see the same window.webkit.messageHandlers as its main frame; each evaluation it runs
// is a round of messages of its own. So the page half's native peer is our web-process
// extension (platform/web_extension/script_peer.hpp): in every frame a page script stands
// for window.webkit.messageHandlers on the post function the peer gives it, and the peer
// sends each message, with the frame as WebKit knows it, to the view of its own page as a
// user message. The receiver thus learns truthfully which frame, of which origin, of which
// view, sent each message. The statements a turn of the main loop evaluates and the
// functions it calls (those queued while a page message is handled: once it has been) go
// to the peer together, as one user message that asks for no reply; the peer tells the
// outcomes worth telling at once, and which requests it ran along with the page's next
// message (script_peer_wire.hpp). A function the page is sent again is made there once.
#include "platform/foundation/passkey.hpp"
#include "platform/gtk/script_message_bridge.hpp"
#include "platform/web/web_view.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitResponsePolicyDecision WebKitResponsePolicyDecision;
typedef struct _GtkWidget GtkWidget;

namespace twk {

class GtkWebBackend;

class GtkWebView : public WebView {
 public:
  // Only GtkWebBackend::makeWebView makes one (a view is usable once the backend has
  // attached it), so no other code can construct one.
  using ConstructionKey = Passkey<GtkWebBackend>;
  GtkWebView(ConstructionKey, const Rect& frame, const WebViewConfiguration& configuration, GtkWebBackend& backend);
  ~GtkWebView() override;
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  // The wrapper of a WebKitWebView made by this backend, or null.
  static std::shared_ptr<GtkWebView> wrapperOf(WebKitWebView* view);

  GtkWidget* widget() const;
  WebKitWebView* webKitWebView() const { return view_; }

  std::optional<NavigationId> loadRequest(const URLRequest& request) override;
  std::optional<NavigationId> loadHTMLString(const std::string& html, const std::optional<Url>& baseURL) override;
  std::optional<NavigationId> loadFileURL(const Url& url, const Url& readAccessURL) override;
  bool canLoadFileURLs() const override { return true; }
  std::optional<NavigationId> reload() override;
  // The statements of one turn of the main loop go to the page together, in order, after
  // those of earlier turns.
  void evaluateJavaScript(const std::string& javaScript, EvaluationCompletion completion) override;
  void callJavaScript(const std::string& functionBody, Json arguments, EvaluationCompletion completion) override;
  std::optional<Url> URL() const override;
  std::optional<std::string> title() const override;
  std::optional<std::string> customUserAgent() const override { return customUserAgent_; }
  void setCustomUserAgent(const std::optional<std::string>& userAgent) override;
  bool allowsBackForwardNavigationGestures() const override;
  void setAllowsBackForwardNavigationGestures(bool allows) override;
  WebPreferences preferences() const override { return preferences_; }
  void setPreferences(const WebPreferences& preferences) override;

 private:
  friend class GtkWebBackend;
  struct Signals;
  // A script of this turn of the main loop; they go to the page together when it ends.
  struct PendingEvaluation {
    std::string text;
    std::optional<Json> arguments;
    EvaluationCompletion completion;
  };
  // The completions of one request to the page's peer, each with the place of its script.
  using RequestCompletions = std::vector<std::pair<std::size_t, EvaluationCompletion>>;

  void attach();
  // True (and the response refused) when the main page of an application scheme
  // answered with an error status.
  int refuseFailedPage(WebKitResponsePolicyDecision* decision);
  void syncUserContent();
  // Runs a load now, or once the content filter of the controller's load restrictions is
  // in place: no page loads before its restrictions hold.
  void whenContentFiltersReady(std::function<void()> load);
  void applyUserAgent();
  NavigationId beginLoad();
  std::shared_ptr<WebView> self() { return std::static_pointer_cast<WebView>(shared_from_this()); }
  // Queues a script to go to the page when the page's message being handled has been, or
  // else when this turn of the main loop ends.
  void queueEvaluation(PendingEvaluation evaluation);
  // Sends the scripts waiting to be run to the page, if any.
  void sendEvaluations();
  // The peer ran every request up to `number`; `outcomes` are those of that request's
  // scripts that are not undefined.
  void finishRequests(std::uint64_t number,
                      std::vector<std::pair<std::size_t, script_message_bridge::EvaluationOutcome>> outcomes);
  // The requests that will never be run: their completions hear `error`.
  void abandonRequests(const WebError& error);

  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* userContent_ = nullptr;
  std::weak_ptr<GtkWebBackend> backend_;
  // Loads asked for while the content filter is being made; a newer sync of the user
  // content makes the filter of an older one moot.
  bool contentFiltersReady_ = true;
  std::uint64_t contentFilterGeneration_ = 0;
  std::vector<std::function<void()>> heldLoads_;
  unsigned long long contentObserver_ = 0;
  std::string standardUserAgent_;
  std::optional<std::string> customUserAgent_;
  WebPreferences preferences_;

  // The navigation the view is loading: numbered when a load is asked for (or when a
  // load the page started begins), and whether it failed or committed.
  NavigationId nextNavigation_ = 1;
  std::optional<NavigationId> requestedNavigation_;
  std::optional<NavigationId> currentNavigation_;
  bool committed_ = false;
  bool failed_ = false;
  // Why the current page was refused, reported when its load ends.
  std::optional<WebError> refusedPage_;
  // Every frame whose document started since the page committed, as the page's peer
  // reported it: the frames that may be behind a request for a new window.
  std::vector<FrameInfo> framesOfPage_;
  std::vector<PendingEvaluation> pendingEvaluations_;
  // A message of the page is being handled: what it queues goes when it has been.
  bool handlingPageMessage_ = false;
  // The number of the last request sent to the page's peer, and the completions of the
  // requests it has not yet said it ran.
  std::uint64_t lastRequest_ = 0;
  std::map<std::uint64_t, RequestCompletions> awaitingPeer_;
};

}  // namespace twk
