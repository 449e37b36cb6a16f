// File names as bytes: any bytes come back exactly, UTF-8 reads as itself, and a name
// for people shows code page 936 as Chinese.
#include <gtest/gtest.h>

#include "platform/mbcs/file_name.h"

namespace tevra::test {
namespace {

TEST(FileName, EveryNameGivesBackItsBytes) {
  const QByteArray names[] = {
      "plain.txt",
      "\xe7\x82\xb9\xe5\x8f\xb7.txt",  // 点号 in UTF-8
      "\xb5\xe3\xba\xc5.txt",          // 点号 in code page 936
      "\xf0\x9f\x93\x90\xb5",          // a four-byte character, then a stray byte
      "\xc0\x80 \xe0\x80\xaf",         // overlong forms
      "\xed\xa0\x80\xed\xb2\xb5",      // encoded surrogates
      "\xf4\x90\x80\x80 \xf5\xff",     // above U+10FFFF
      "end\xe7\x82",                   // a sequence cut short
      "\x80\xbf\xc2",                  // lone continuations, a lone lead
      QByteArray("\xee\xb2\xb5", 3),   // U+ECB5: valid, near the stand-ins
  };
  for (const QByteArray& bytes : names) {
    const QString name = FileNameFromBytes(bytes);
    EXPECT_EQ(FileNameBytes(name), bytes) << bytes.toHex().toStdString();
  }
}

TEST(FileName, Utf8ReadsAsItself) {
  const QString name = QStringLiteral("/home/ann/点号 \U0001F4D0.txt");
  EXPECT_EQ(FileNameFromBytes(name.toUtf8()), name);
  EXPECT_EQ(FileNameBytes(name), name.toUtf8());
  EXPECT_EQ(ShownFileName(name), name);
}

TEST(FileName, ShownAsCodePage936OrWithReplacements) {
  EXPECT_EQ(ShownFileName(FileNameFromBytes("/d/\xb5\xe3\xba\xc5.txt")),
            QStringLiteral("/d/点号.txt"));
  // 0xFF is no byte of code page 936.
  EXPECT_EQ(ShownFileName(FileNameFromBytes("a\xff.txt")), QStringLiteral("a\uFFFD.txt"));
}

}  // namespace
}  // namespace tevra::test
