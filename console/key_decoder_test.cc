#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_names.h"

namespace quorex {
namespace {

// The names of every key decoded from the bytes, as if they arrived at once.
std::string Names(const KeyDecoder& decoder, std::string_view bytes) {
  std::string names;
  for (KeyCode key : decoder.DecodeAll(bytes)) {
    if (!names.empty()) names += ' ';
    names += KeyName(key);
  }
  return names;
}

struct Case {
  const char* bytes;
  const char* keys;  // key names, blank-separated
};

TEST(KeyDecoderTest, CharactersAndControls) {
  const Case cases[] = {
      {"a", "a"},         {"Az~ ", "A z ~  "}, {"\x7f", "Backspace"}, {"\x08", "Backspace"},
      {"\r", "Enter"},    {"\n", "Enter"},     {"\t", "Tab"},         {"\x03", "Ctrl-C"},
      {"\x1a", "Ctrl-Z"},
  };
  KeyDecoder decoder;
  for (const Case& c : cases) EXPECT_EQ(Names(decoder, c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoderTest, TerminalSequences) {
  const Case cases[] = {
      // xterm, normal and application cursor keys
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "Up Down Right Left"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "Up Down Right Left"},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", "Home End Home End"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "Ins Del PgUp PgDn"},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "F1 F2 F3 F4"},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "F5 F6 F7 F8 F9 F10"},
      {"\x1b[23~\x1b[24~", "F11 F12"},
      {"\x1b[Z", "Shift-Tab"},
      // tmux and screen: Home and End as ESC [ 1 ~ and ESC [ 4 ~
      {"\x1b[1~\x1b[4~", "Home End"},
      // the Linux console
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "F1 F2 F3 F4 F5"},
      {"\x1b[25~\x1b[34~", "Shift-F3 Shift-F10"},
      // xterm modifier forms
      {"\x1b[1;5D\x1b[1;5C", "Ctrl-Left Ctrl-Right"},
      {"\x1b[1;3A\x1b[1;5H\x1b[1;2B", "Alt-Up Ctrl-Home Down"},
      {"\x1b[1;2P\x1b[1;5Q\x1b[1;3R", "Shift-F1 Ctrl-F2 Alt-F3"},
      {"\x1b[15;2~\x1b[21;5~\x1b[18;3~", "Shift-F5 Ctrl-F10 Alt-F7"},
      {"\x1b[3;5~\x1b[6;3~\x1b[24;2~", "Ctrl-Del Alt-PgDn Shift-F12"},
      {"\x1b[1;9C", "Alt-Right"},  // Meta counts as Alt
      {"\x1b[1;7D", "Alt-Left"},   // Alt before Ctrl
      // rxvt forms
      {"\x1bOd\x1bOc\x1b[a", "Ctrl-Left Ctrl-Right Up"},
      // keypad in application mode
      {"\x1bOM\x1bOk\x1bOp", "Enter + 0"},
      // CSI u and modifyOtherKeys
      {"\x1b[97;5u\x1b[120;3u\x1b[9;2u", "Ctrl-A Alt-X Shift-Tab"},
      {"\x1b[27;5;98~", "Ctrl-B"},
  };
  KeyDecoder decoder;
  for (const Case& c : cases) EXPECT_EQ(Names(decoder, c.bytes), c.keys) << c.bytes + 1;
}

TEST(KeyDecoderTest, EscapeAndAlt) {
  const Case cases[] = {
      {"\x1b", "Esc"},
      {"\x1b\x1b", "Esc Esc"},
      {"\x1b\x1b[A", "Esc Up"},
      {"\x1bx\x1bX", "Alt-X Alt-X"},
      {"\x1b"
       "a\x1bz\x1bq\x1bm",
       "Alt-A Alt-Z Alt-Q Alt-M"},
      {"\x1b"
       "1\x1b"
       "0\x1b-\x1b=",
       "Alt-1 Alt-0 Alt-- Alt-="},
      {"\x1b\x7f\x1b\r\x1b\t", "Alt-Backspace Alt-Enter Alt-Tab"},
      {"\x1b\x03", "Esc Ctrl-C"},
      {"\x1b[", "Alt-["},
      {"\x1bO", "Alt-O"},
  };
  KeyDecoder decoder;
  for (const Case& c : cases) EXPECT_EQ(Names(decoder, c.bytes), c.keys) << c.bytes + 1;
}

TEST(KeyDecoderTest, SequencesThatNameNoKeyAreSwallowedWhole) {
  const Case cases[] = {
      {"\x1b[200~ab\x1b[201~", "a b"},  // paste brackets
      {"\x1b[I\x1b[O", ""},             // focus reports
      {"\x1b[?1;2c", ""},               // a device attribute report
      {"\x1b[99~x", "x"},
      {"\x1b[1;5Yx", "x"},
      {"\x1b[12$~x", "x"},  // with an intermediate byte
      {"\x1b[[Zq", "q"},
      {"\x1b[12\x03", "Ctrl-C"},  // broken off: the control byte still counts
  };
  KeyDecoder decoder;
  for (const Case& c : cases) EXPECT_EQ(Names(decoder, c.bytes), c.keys) << c.bytes + 1;
}

TEST(KeyDecoderTest, TextGivesCodePage437Bytes) {
  KeyDecoder utf8(true);
  EXPECT_EQ(utf8.DecodeAll("\xc3\xa9"), std::vector<KeyCode>{0x82});      // e acute
  EXPECT_EQ(utf8.DecodeAll("\xe2\x94\x80"), std::vector<KeyCode>{0xC4});  // box line
  EXPECT_EQ(utf8.DecodeAll("\xc2\xbd"
                           "a"),
            (std::vector<KeyCode>{0xAB, 'a'}));  // one half
  // Characters without a byte, broken and overlong forms are dropped; what follows stays.
  EXPECT_EQ(utf8.DecodeAll("\xe2\x82\xacz"), std::vector<KeyCode>{'z'});  // euro sign
  EXPECT_EQ(utf8.DecodeAll("\xc3z"), std::vector<KeyCode>{'z'});
  EXPECT_EQ(utf8.DecodeAll("\xc0\xafz"), std::vector<KeyCode>{'z'});
  EXPECT_EQ(utf8.DecodeAll("\xe2\x98\xba"), std::vector<KeyCode>{});  // a smiley is no key
  KeyDecoder latin1(false);
  EXPECT_EQ(latin1.DecodeAll("\xe9"), std::vector<KeyCode>{0x82});
}

TEST(KeyDecoderTest, WaitsOnlyWhileASequenceMayGrow) {
  KeyDecoder decoder;
  using Status = DecodedKey::Status;
  for (const char* prefix :
       {"\x1b", "\x1b[", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x94"}) {
    EXPECT_EQ(decoder.Decode(prefix, false).status, Status::Incomplete) << prefix + 1;
    const DecodedKey decided = decoder.Decode(prefix, true);
    EXPECT_NE(decided.status, Status::Incomplete) << prefix + 1;
    EXPECT_GE(decided.length, 1u);
  }
  const DecodedKey up = decoder.Decode("\x1b[Ax", false);
  EXPECT_EQ(up.status, Status::Key);
  EXPECT_EQ(up.key, Key::Up);
  EXPECT_EQ(up.length, 3u);
  // A run of parameter bytes is given up on rather than waited for.
  const std::string longRun = "\x1b[" + std::string(KeyDecoder::MaxSequence, '1');
  EXPECT_EQ(decoder.Decode(longRun, false).status, Status::Ignored);
}

TEST(KeyDecoderTest, TerminalDescriptionSequencesComeFirst) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1b[1~", Key::Ins);  // overrides the built-in Home
  decoder.AddSequence("\x1bxyz", Key::F12);  // longer than the built-in Alt-X
  decoder.AddSequence("x", Key::F1);         // not an escape sequence: ignored
  EXPECT_EQ(Names(decoder, "\x1b[1~\x1bxyz\x1bxq"), "Ins F12 Alt-X q");
  EXPECT_EQ(decoder.Decode("\x1bxy", false).status, DecodedKey::Status::Incomplete);
  EXPECT_EQ(Names(decoder, "x"), "x");
}

// SGR mouse reports: the event of each, and the reports that name none are swallowed.
TEST(KeyDecoderTest, MouseReports) {
  using A = MouseAction;
  using B = MouseButton;
  struct MouseCase {
    const char* bytes;
    MouseEvent event;
  };
  const MouseCase cases[] = {
      {"\x1b[<0;12;5M", {A::Press, B::Left, 12, 5}},
      {"\x1b[<0;12;5m", {A::Release, B::Left, 12, 5}},
      {"\x1b[<2;1;1M", {A::Press, B::Right, 1, 1}},
      {"\x1b[<32;40;7M", {A::Drag, B::Left, 40, 7}},  // a motion with the left button held
      {"\x1b[<64;3;9M", {A::WheelUp, B::None, 3, 9}},
      {"\x1b[<65;3;9M", {A::WheelDown, B::None, 3, 9}},
      {"\x1b[<16;200;100M", {A::Press, B::Left, 200, 100}},  // with Ctrl
  };
  KeyDecoder decoder;
  for (const MouseCase& c : cases) {
    const DecodedKey decoded = decoder.Decode(c.bytes, false);
    ASSERT_EQ(decoded.status, DecodedKey::Status::Key) << c.bytes + 1;
    EXPECT_EQ(decoded.key, Key::Mouse) << c.bytes + 1;
    EXPECT_EQ(decoded.length, std::string_view(c.bytes).size()) << c.bytes + 1;
    EXPECT_EQ(decoded.mouse, c.event) << c.bytes + 1;
  }
  const Case swallowed[] = {
      {"\x1b[<35;4;4Mq", "q"},  // a motion without a button
      {"\x1b[<0;0;4Mq", "q"},   // off the screen
      {"\x1b[<0;4Mq", "q"},     // a coordinate missing
      {"\x1b[<0;4;4", ""},      // broken off at the end
  };
  for (const Case& c : swallowed) EXPECT_EQ(Names(decoder, c.bytes), c.keys) << c.bytes + 1;
  EXPECT_EQ(decoder.Decode("\x1b[<0;12;5", false).status, DecodedKey::Status::Incomplete);
}

}  // namespace
}  // namespace quorex
