#include <gtest/gtest.h>

#include <QStringDecoder>

#include <random>
#include <string>

#include "platform/mbcs/cp936_table.h"
#include "platform/mbcs/pane_codec.h"

namespace tevra::mbcs {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST(Cp936Table, AgreesWithTheGbkCodec) {
  const Cp936Table& table = Cp936Table::Get();
  EXPECT_EQ(table.DecodePair(0xD6, 0xD0), u'中');
  EXPECT_EQ(table.DecodePair(0xA1, 0xA1), u'\u3000');
  EXPECT_EQ(table.DecodeHighByte(0x80), u'€');
  EXPECT_EQ(table.DecodePair(0x81, 0x7F), 0);  // 0x7F is never a trail byte
  EXPECT_EQ(table.Encode(u'中'), 0xD6D0);
  EXPECT_EQ(table.Encode(u'€'), 0x80);

  // Every pair the table holds is what Qt's GBK decoder says, and encodes back.
  int characters = 0;
  QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char16_t ch = table.DecodePair(lead, trail);
      if (!ch) continue;
      ++characters;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(decoder(QByteArrayView(pair, 2)), QString(QChar(ch)));
      ASSERT_EQ(table.Encode(ch), lead * 256 + trail);
    }
  }
  EXPECT_GT(characters, 21000);  // GBK holds some 21,886 characters
}

TEST(PaneCodec, StandInsAreVisibleAndNeverEncodable) {
  const Cp936Table& table = Cp936Table::Get();
  for (int b = 0; b < 256; ++b) {
    const QChar standIn = StandInFor(static_cast<unsigned char>(b));
    if (b >= 0x20 && b < 0x80 && b != 0x7F) continue;  // these bytes show as themselves
    EXPECT_TRUE(standIn.isPrint()) << b;
    EXPECT_EQ(table.Encode(standIn.unicode()), 0) << b;
    EXPECT_EQ(StandInByte(standIn), b);
  }
}

TEST(PaneCodec, ShowsLineBreaksAndStrayBytes) {
  struct Case {
    std::string bytes;
    QString pane;
  };
  const Case cases[] = {
      {"A\r\nB", QStringLiteral("A\nB")},
      {"A\rB", QStringLiteral("A\u240DB")},
      {"A\nB", QStringLiteral("A\u240AB")},
      {"\n\r", QStringLiteral("\u240A\u240D")},
      {"\r\r\n", QStringLiteral("\u240D\n")},
      {"\t\x1a", QStringLiteral("\t\u241A")},
      {Bytes({0xD6, 0xD0, 0xCE, 0xC4}), QStringLiteral("中文")},
      {Bytes({0xD6}), QStringLiteral("\u28D6")},         // lead byte at the end
      {Bytes({0x81, 0x30}), QStringLiteral("\u28810")},  // trail below 0x40
      {Bytes({0x81, 0x7F}), QStringLiteral("\u2881\u2421")},
      {Bytes({0x81, 0x0D, 0x0A}), QStringLiteral("\u2881\n")},  // CR never inside a character
      {Bytes({0x80}), QStringLiteral("€")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BytesToPane(c.bytes), c.pane) << testing::PrintToString(c.bytes);
    EXPECT_EQ(PaneToBytes(c.pane), c.bytes) << testing::PrintToString(c.bytes);
  }
  // The editor's own paragraph separator is a line break too.
  EXPECT_EQ(PaneToBytes(QStringLiteral("a\u2029b")), "a\r\nb");
}

TEST(PaneCodec, EveryOneAndTwoByteStringRoundTrips) {
  for (int a = 1; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(PaneToBytes(BytesToPane(one)), one) << a;
    for (int b = 1; b < 256; ++b) {
      const std::string two = Bytes({a, b});
      const QString pane = BytesToPane(two);
      ASSERT_EQ(PaneToBytes(pane), two) << a << ' ' << b;
      std::size_t counted = 0;
      for (QChar ch : pane) counted += PaneCharBytes(ch);
      ASSERT_EQ(counted, 2u) << a << ' ' << b;
    }
  }
}

TEST(PaneCodec, LongRandomStringsRoundTrip) {
  std::mt19937 random(936);
  // Bytes drawn with a bias to CR, LF and lead bytes, where the mapping has choices.
  const std::string favourites = "\r\n\r\n\x81\xfe\xd6\xd0\x40\x7f\x80\xff";
  for (int round = 0; round < 200; ++round) {
    std::string bytes(std::uniform_int_distribution<int>(0, 5000)(random), 'x');
    for (char& c : bytes) {
      const int pick = std::uniform_int_distribution<int>(0, 9)(random);
      c = pick < 3 ? favourites[random() % favourites.size()]
                   : static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
    }
    const QString pane = BytesToPane(bytes);
    ASSERT_EQ(PaneToBytes(pane), bytes) << "round " << round;
    std::size_t counted = 0;
    for (QChar ch : pane) counted += PaneCharBytes(ch);
    ASSERT_EQ(counted, bytes.size());
  }
}

TEST(PaneCodec, TypedTextTheCodePageCannotHoldBecomesQuestionMarks) {
  struct Case {
    QString typed;
    QString kept;
  };
  const Case cases[] = {
      {QStringLiteral("中文 abc €"), QStringLiteral("中文 abc €")},
      {QStringLiteral("a\U0001F600b"), QStringLiteral("a?b")},  // one "?" for a surrogate pair
      {QStringLiteral("\uD55C\u0E01"), QStringLiteral("??")},   // Hangul, Thai
      {QStringLiteral("a\r\nb\rc\nd\u2029e\u2028f"), QStringLiteral("a\nb\nc\nd\ne\nf")},
      {QStringLiteral("\u001A"), QStringLiteral("\u241A")},  // control bytes keep their byte
      // Look-alikes of the pane's stand-ins are characters like any other: none is in
      // the code page, so none becomes the byte it looks like.
      {QStringLiteral("a\u2400b\u2411c\u2413d"), QStringLiteral("a?b?c?d")},
      {QStringLiteral("\u241A\u241F\u2421\u2880\u28FF"), QStringLiteral("?????")},
      {QStringLiteral("\u2841"), QStringLiteral("?")},  // a Braille cell that stands for no byte
  };
  for (const auto& c : cases) {
    const QString kept = ReplaceUnencodable(c.typed);
    EXPECT_EQ(kept, c.kept) << c.typed.toStdString();
    EXPECT_EQ(BytesToPane(PaneToBytes(kept)), kept);
  }
  // Every character the pane uses as a stand-in, typed on its own, is a "?".
  for (char16_t u = 0x2400; u <= 0x28FF; ++u) {
    if (StandInByte(QChar(u)) < 0) continue;
    EXPECT_EQ(ReplaceUnencodable(QStringView(&u, 1)), QStringLiteral("?")) << int(u);
  }
}

}  // namespace
}  // namespace tevra::mbcs
