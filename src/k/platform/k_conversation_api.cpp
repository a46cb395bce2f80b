// The conversation interface's destructor and the headless conversation.
#include "k/platform/k_conversation_api.h"

#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/value/u_val.h"

K_conversationApi::~K_conversationApi() = default;

// The queue is heap-held and counted: the evaluator that scripts it retains
// it beside the conversation.
K_headlessConversation::K_headlessConversation() : queue_(new U_array()) {}

K_headlessConversation::~K_headlessConversation() { U_array::release(queue_); }

int K_headlessConversation::waitForCommand(K_platformApi& platform) {
  return platform.pumpMessagesUntil([this] { return queue_->length() != 0; });
}

void K_headlessConversation::write(const char16_t* text) { U::writeConsole(text); }
