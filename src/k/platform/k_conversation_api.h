// K_conversationApi: the console conversation as the read-eval-print loop
// sees it. The loop takes commands off its queue, asks it to wait for the
// next one, and writes its prompts, results and error texts to it; whatever
// turns bytes or keys into those commands stays behind it.
// K_headlessConversation serves a platform without a console; the desktop's
// console adds its line editor's input to it.
#pragma once

class K_platformApi;
class U_array;

class K_conversationApi {
 public:
  K_conversationApi() = default;
  K_conversationApi(const K_conversationApi&) = delete;
  K_conversationApi& operator=(const K_conversationApi&) = delete;
  virtual ~K_conversationApi();

  // The commands waiting to run, oldest first. Scripts queue onto it too (it
  // is their commandQueue_), so it stays the conversation's for its life.
  virtual U_array* commandQueue() = 0;
  // Pumps the platform's messages, input included, until a command is
  // queued: Ok then; 1 when none can come any more (the input ended, or
  // nothing is left that could queue one). Commands queued before the end
  // stay queued either way.
  virtual int waitForCommand(K_platformApi& platform) = 0;
  // The loop's output: prompts, results and error texts.
  virtual void write(const char16_t* text) = 0;
  // On while the loop runs: a terminal then gives its keys one by one to the
  // line editor, and Control-C is a key rather than a signal.
  virtual void setRawInput(bool raw) = 0;
};

// A conversation without input of its own: only what the platform's pump or
// a script queues reaches it, and its output goes to standard output.
class K_headlessConversation : public K_conversationApi {
 public:
  K_headlessConversation();
  ~K_headlessConversation() override;

  U_array* commandQueue() override { return queue_; }
  int waitForCommand(K_platformApi& platform) override;
  void write(const char16_t* text) override;
  // No terminal of its own to switch.
  void setRawInput(bool) override {}

 private:
  U_array* queue_;
};
