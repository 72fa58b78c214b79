#include "console/key_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/test_new_failure.h"
#include "console/key_decoder.h"
#include "console/keys.h"

namespace quorex {
namespace {

constexpr int64_t Wait = KeyInput::EscWaitMs;

// One step of a backend's life: bytes read at `at` (drained: the read took everything), or
// the input seen empty at `at` (a look found nothing, or a wait ran out).
struct Step {
  int64_t at;
  const char* bytes;  // nullptr: the input was seen empty
  bool drained = true;
};

// The keys taken along the steps, starting at time 0 with the input empty; the backend takes
// what it can after every step.
std::vector<KeyCode> KeysAfter(const std::vector<Step>& steps) {
  KeyDecoder decoder(true);
  KeyInput input(decoder, 0);
  std::vector<KeyCode> keys;
  for (const Step& step : steps) {
    if (step.bytes == nullptr) {
      input.SawEmpty(step.at);
    } else {
      input.Add(step.bytes, step.at, step.drained);
    }
    for (KeyInput::Next next = input.Take(); next.kind == KeyInput::Next::Kind::Key;
         next = input.Take()) {
      keys.push_back(next.key);
    }
  }
  return keys;
}

TEST(KeyInputTest, ALoneEscIsToldFromASequenceByWhenItMayHaveArrived) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<KeyCode> keys;
  };
  const Case cases[] = {
      {"an ESC alone waits", {{1, "\x1b"}, {Wait - 1, nullptr}}, {}},
      {"an ESC alone, decided once the input was empty past its wait",
       {{1, "\x1b"}, {Wait, nullptr}},
       {Key::Esc}},
      {"ESC and a letter in one read", {{1, "\x1bx"}}, {Key::AltX}},
      {"a letter within the wait", {{1, "\x1b"}, {10, "x"}}, {Key::AltX}},
      {"a letter after the wait", {{1, "\x1b"}, {Wait, nullptr}, {40, "x"}}, {Key::Esc, 'x'}},
      // The program was busy after reading "a": the ESC read at 40 may have waited since 2,
      // so the next byte does not join it however soon it is read.
      {"an ESC found late", {{2, "a"}, {40, "\x1b"}, {41, "x"}}, {'a', Key::Esc, 'x'}},
      {"and decided at the next look", {{2, "a"}, {40, "\x1b"}, {41, nullptr}}, {'a', Key::Esc}},
      // An ESC that comes while the input is watched waits its full time.
      {"an ESC that comes while watched",
       {{2, "a"}, {39, nullptr}, {40, "\x1b"}, {45, "x"}},
       {'a', Key::AltX}},
      // Bytes read long after that may have come within the wait: nobody looked meanwhile.
      {"the rest of a sequence read late",
       {{2, "a"}, {60, nullptr}, {65, "\x1b"}, {115, "[A"}},
       {'a', Key::Up}},
      {"a sequence split over two reads", {{1, "\x1b["}, {5, "A"}}, {Key::Up}},
      // A read that could not take everything: the rest was there already.
      {"a sequence split by a full read",
       {{100, "bc\x1b[", false}, {100, "A"}},
       {'b', 'c', Key::Up}},
      {"an ESC after an ESC", {{1, "\x1b\x1b"}, {Wait, nullptr}}, {Key::Esc, Key::Esc}},
      {"bytes that name no key are dropped", {{1, "\x1b[200~q"}}, {'q'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeysAfter(c.steps), c.keys);
  }
}

TEST(KeyInputTest, WaitingSaysUntilWhen) {
  KeyDecoder decoder(true);
  KeyInput input(decoder, 0);
  EXPECT_EQ(input.Take().kind, KeyInput::Next::Kind::Nothing);
  input.SawEmpty(10);
  input.Add("\x1b", 12, true);
  const KeyInput::Next next = input.Take();
  EXPECT_EQ(next.kind, KeyInput::Next::Kind::Wait);
  EXPECT_EQ(next.deadline, 10 + Wait);
  EXPECT_FALSE(input.KeyReady());
  input.SawEmpty(10 + Wait - 1);
  EXPECT_FALSE(input.KeyReady());
  input.SawEmpty(10 + Wait);
  EXPECT_TRUE(input.KeyReady());
  EXPECT_EQ(input.Take().key, Key::Esc);
  EXPECT_TRUE(input.empty());
}

// Every split of a stream of keys into two reads within the wait gives the same keys as the
// whole stream at once.
TEST(KeyInputTest, ReadsSplitAnywhereGiveTheSameKeys) {
  const std::string stream = "a\x1b[A\x1bx\x1b[1;5D\xc3\xa9\x1bOPz\x1b";
  KeyDecoder decoder(true);
  const std::vector<KeyCode> whole = decoder.DecodeAll(stream);
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string first = stream.substr(0, cut);
    const std::string second = stream.substr(cut);
    EXPECT_EQ(KeysAfter({{1, first.c_str()}, {3, second.c_str()}, {100, nullptr}}), whole);
  }
}

// A paste is taken whole once its end marker has come, however the reads split it and the
// markers; the keys around it stay keys.
TEST(KeyInputTest, APasteIsTakenWholeWhereverTheReadsSplitIt) {
  const std::string stream = "a\x1b[200~x\ty\r\n\x1b[A\x1b[201~b";
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    KeyDecoder decoder(true);
    KeyInput input(decoder, 0);
    input.AcceptPastes();
    std::vector<KeyCode> keys;
    std::string pasted;
    const auto take = [&] {
      for (KeyInput::Next next = input.Take(); next.kind == KeyInput::Next::Kind::Key;
           next = input.Take()) {
        keys.push_back(next.key);
        if (next.key == Key::Paste) pasted = input.TakePaste();
      }
    };
    input.Add(stream.substr(0, cut), 1, true);
    take();
    input.Add(stream.substr(cut), 3, true);
    take();
    EXPECT_EQ(keys, (std::vector<KeyCode>{'a', Key::Paste, 'b'}));
    EXPECT_EQ(pasted, "x\ty\r\n\x1b[A");
  }
}

TEST(KeyInputTest, APasteWithoutItsEndIsTakenAfterItsWait) {
  KeyDecoder decoder(true);
  KeyInput input(decoder, 0);
  input.AcceptPastes();
  input.Add("\x1b[200~12\x1b[2", 5, true);
  KeyInput::Next next = input.Take();
  EXPECT_EQ(next.kind, KeyInput::Next::Kind::Wait);
  EXPECT_EQ(next.deadline, 5 + KeyInput::PasteWaitMs);
  EXPECT_FALSE(input.KeyReady());
  input.SawEmpty(5 + KeyInput::PasteWaitMs);
  next = input.Take();
  EXPECT_EQ(next.key, Key::Paste);
  EXPECT_EQ(input.TakePaste(), "12\x1b[2");
  EXPECT_TRUE(input.empty());
}

// Once memory has run out (every operator new fails), keys still come through: ESC above
// all, which is how the user gets out of wherever the program stopped, and the sequences with
// parameters. A paste that cannot be kept is dropped whole, and the keys after it still come.
TEST(KeyInputTest, KeysComeThroughWhenMemoryHasRunOut) {
  const std::string keysStream =
      "a\x1b[21~\x1b[1;5D\x1b[<0;10;5M\x1bOP\x1b[H\x1b[3;2~\x1b[65;5u\x1bx";
  KeyDecoder decoder(true);
  std::vector<KeyCode> expected = decoder.DecodeAll(keysStream);
  expected.push_back(Key::Esc);
  ASSERT_EQ(expected.size(), 10u);
  KeyInput input(decoder, 0);
  input.AcceptPastes();
  // The test's own texts and records are made before memory runs out.
  const std::string typed = keysStream + "\x1b";
  const std::string pasteStream = std::string(300, 'p') + "\x1b[201~";
  std::vector<KeyCode> keys;
  keys.reserve(expected.size());
  std::string pasted = "not taken";
  {
    NewFailureScope failing;
    failing.FailAll();
    input.Add(typed, 1, true);
    input.SawEmpty(1 + KeyInput::EscWaitMs);
    for (KeyInput::Next next = input.Take(); next.kind == KeyInput::Next::Kind::Key;
         next = input.Take()) {
      keys.push_back(next.key);
    }
    input.Add("\x1b[200~", 100, false);
    input.Add(pasteStream, 101, true);
    EXPECT_EQ(input.Take().key, Key::Paste);
    pasted = input.TakePaste();
    input.Add("z", 200, true);
    EXPECT_EQ(input.Take().key, 'z');
  }
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(pasted, "");
}

// The input keeps at most Capacity bytes: what does not fit is left to the terminal, and the
// bytes kept still decode.
TEST(KeyInputTest, TheInputKeepsNoMoreThanItsCapacity) {
  KeyDecoder decoder(true);
  KeyInput input(decoder, 0);
  input.Add(std::string(KeyInput::Capacity - 2, 'a'), 1, true);
  EXPECT_EQ(input.room(), 2u);
  input.Add("bcd", 2, true);
  EXPECT_EQ(input.room(), 0u);
  std::string taken;
  for (KeyInput::Next next = input.Take(); next.kind == KeyInput::Next::Kind::Key;
       next = input.Take()) {
    taken.push_back(static_cast<char>(next.key));
  }
  EXPECT_EQ(taken, std::string(KeyInput::Capacity - 2, 'a') + "bc");
  EXPECT_EQ(input.room(), KeyInput::Capacity);
}

}  // namespace
}  // namespace quorex
