// SPDX-License-Identifier: MIT
// DDE client conversations over the D-Bus session bus.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The D-Bus names of a DDE service and topic: the service org.grovane.DDE.<service>,
// the object /<topic>, both escaped to D-Bus name rules (ASCII letters, lower-cased, and
// digits kept, every other byte of the UTF-8 text "_xx" in lower-case hex, a leading
// digit escaped too). An empty text is "_".
std::string DdeNameElement(std::string_view text);
std::string DdeBusName(std::string_view service);
std::string DdeObjectPath(std::string_view topic);

inline constexpr char kDdeInterface[] = "org.grovane.DDE1";

// One client conversation. A server for service S and topic T owns the bus name of S and
// serves the object of T with the interface org.grovane.DDE1: Request(s item) -> s,
// Poke(s item, s data) -> b, Execute(s command) -> b.
//
// Every call waits at most kCallTimeoutMs for its answer and never serves window
// messages meanwhile, so no script waits longer and nothing runs inside the wait. Once
// linked, calls go to the server process that answered the link (its unique bus name):
// when that server goes away (or, shutting down, no longer serves the topic's object), the
// conversation ends with the first call that fails, instead of reaching another server.
class DdeClient {
  public:
    static constexpr int kCallTimeoutMs = 5000;

    DdeClient();
    ~DdeClient();
    DdeClient(const DdeClient&) = delete;
    DdeClient& operator=(const DdeClient&) = delete;

    // Ends any conversation and opens one with service and topic: true when the service
    // has an owner (D-Bus starts an activatable one) and its topic object implements the
    // interface.
    bool SetLink(std::string_view service, std::string_view topic);
    bool Linked() const { return linked_; }
    void CloseLink();

    // The data of item as text; nothing when the server does not answer or refuses.
    std::optional<std::string> RequestData(std::string_view item);
    // Data is cut at its first zero byte, which D-Bus strings cannot hold.
    bool PokeData(std::string_view item, std::string_view data);
    bool ExecuteMacro(std::string_view command);

  private:
    // Sends a call of the interface to the linked server and waits for the answer; a
    // server that has gone ends the conversation. Nothing when there is no answer.
    template <typename Result>
    std::optional<Result> Call(const char* method, std::string_view first,
                               std::optional<std::string_view> second = std::nullopt);

    bool linked_ = false;
    std::string peer_;  // the unique bus name of the server that answered the link
    std::string path_;
};

}  // namespace platform
