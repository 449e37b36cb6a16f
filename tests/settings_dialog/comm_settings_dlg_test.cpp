/*
 * Drives the settings dialog through the DialogTest fixture. Run shows the dialog for a record,
 * the callback works its controls with QTest and closes it, and the test then checks both the
 * record and what Stored() reads back. The cases cover the defaults shown, how a stored text
 * selects a list item, the integer rules for the time-out and delay with their message, each way
 * of closing, what survives Cancel after a refused OK, creating the key on a first run, and failed
 * saves. Message boxes are caught by RecordedBoxes, whose Texts() lists each text shown.
 */
#include <QtTest/QTest>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/resource.h>

#include "dialog_fixture.h"
#include "platform/registry/registry.h"

namespace tevra {
namespace {

using test::DialogTest;

// The Qt environment is registered during static initialisation, so gtest sets it up before any
// test runs. The returned pointer is kept only so that the call is made.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new test::QtEnvironment);

// A default record shows the defaults with OK focused. Pressing OK without changes leaves the
// defaults in both the record and the store.
TEST_F(DialogTest, DefaultsAreShownAndOkStoresThemUnchanged) {
  CommSettings record;
  Run(record, [](CCommSettingsDlg& dlg) {
    EXPECT_EQ(List(dlg, IDC_PORT)->currentText(), "COM1");
    EXPECT_EQ(List(dlg, IDC_BAUDRATE)->currentText(), "9600");
    EXPECT_EQ(List(dlg, IDC_PARITY)->currentText(), "None");
    EXPECT_EQ(List(dlg, IDC_FLOWCONTROL)->currentText(), "XonXoff");
    EXPECT_EQ(List(dlg, IDC_BYTESIZE)->currentText(), "8");
    EXPECT_EQ(List(dlg, IDC_STOPBITS)->currentText(), "1");
    EXPECT_EQ(Edit(dlg, IDC_TIMEOUT)->text(), "10");
    EXPECT_EQ(Edit(dlg, IDC_DELAY)->text(), "100");
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(IDOK));
    QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(record, CommSettings{});
  EXPECT_EQ(Stored(), CommSettings{});
}

// What a stored text selects when the dialog opens, and what OK and Cancel then store.
struct SelectionCase {
  // This points to the CommSettings member that a case sets before opening the dialog and checks
  // after closing it.
  std::string CommSettings::*field;
  int list;
  std::string stored;
  const char* shown;  // "" for no selection
  std::string afterOk;
};

// The stored text must be a case-insensitive prefix of an item, and the first match in sorted
// order wins. So "1" selects "115200" and not "1200", while "COM10" selects nothing even though it
// begins with "COM1". With no selection, OK stores "" in place of the stored text, and Cancel
// keeps the stored text.
TEST_F(DialogTest, StoredTextSelectsFirstItemItBeginsWithIgnoringCase) {
  const SelectionCase cases[] = {
      {&CommSettings::m_strPort, IDC_PORT, "com2", "COM2", "COM2"},
      {&CommSettings::m_strBaudRate, IDC_BAUDRATE, "1", "115200", "115200"},
      {&CommSettings::m_strBaudRate, IDC_BAUDRATE, "24", "2400", "2400"},
      {&CommSettings::m_strParity, IDC_PARITY, "e", "Even", "Even"},
      {&CommSettings::m_strFlowControl, IDC_FLOWCONTROL, "XONXOFF", "XonXoff", "XonXoff"},
      {&CommSettings::m_strPort, IDC_PORT, "COM9", "", ""},
      {&CommSettings::m_strPort, IDC_PORT, "COM10", "", ""},
      {&CommSettings::m_strParity, IDC_PARITY, "\xC6\xE6", "", ""},  // a GBK character
      {&CommSettings::m_strStopBits, IDC_STOPBITS, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stored \"" + c.stored + "\"");
    // Each case runs twice, once closed with OK and once with Cancel, each time with a fresh
    // record.
    for (bool ok : {true, false}) {
      CommSettings record;
      record.*c.field = c.stored;
      Run(record, [&](CCommSettingsDlg& dlg) {
        QComboBox* list = List(dlg, c.list);
        EXPECT_EQ(list->currentText(), QString::fromLatin1(c.shown));
        // A currentIndex below zero is how a QComboBox shows that nothing is selected.
        EXPECT_EQ(list->currentIndex() < 0, *c.shown == '\0');
        QTest::mouseClick(Button(dlg, ok ? IDOK : IDCANCEL), Qt::LeftButton);
      });
      const std::string expected = ok ? c.afterOk : c.stored;
      EXPECT_EQ(record.*c.field, expected) << (ok ? "OK" : "Cancel");
      EXPECT_EQ(Stored().*c.field, expected) << (ok ? "OK" : "Cancel");
    }
  }
}

// A typed time-out and what OK makes of it; refused texts keep the dialog open.
struct IntegerCase {
  const char* typed;
  bool accepted;
  std::int32_t value;
};

// Only an optional sign and digits, with blanks around them, are accepted. "+0" and "-0" are
// refused although "0" and " 00 " pass. Out-of-range values are clamped, so 2147483648 gives
// 2147483647, unlike DecimalValue, which wraps. A refusal shows the one message, puts focus on the
// field with its whole text selected, and leaves the record at 33 after Cancel.
TEST_F(DialogTest, TypedTimeoutIsAcceptedOnlyAsAnInteger) {
  const std::string seven30 = "7" + std::string(29, ' ');
  const IntegerCase cases[] = {
      {"15", true, 15},
      {" \t15\t ", true, 15},
      {"-5", true, -5},
      {"+5", true, 5},
      {"0", true, 0},
      {" 00 ", true, 0},
      {"0042", true, 42},
      {"99999999999", true, 2147483647},
      {"2147483648", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"-99999999999", true, -2147483647 - 1},
      {"", false, 0},
      {"   ", false, 0},
      {"+0", false, 0},
      {"-0", false, 0},
      {"-", false, 0},
      {"12abc", false, 0},
      {"1e3", false, 0},
      {"abc", false, 0},
      {"- 5", false, 0},
      {"1 2", false, 0},
      {"0x10", false, 0},
      {"\xEF\xBC\x91\xEF\xBC\x92", false, 0},  // full-width digits
      // Only the first 31 characters count: the x is the 32nd here, the 31st below.
      {"7                              x", true, 7},
      {"7                             x", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    test::RecordedBoxes boxes;
    CommSettings record;
    // 33 is not the default, so a refused entry that still wrote the field would show up.
    record.m_nTimeout = 33;
    Run(record, [&](CCommSettingsDlg& dlg) {
      QLineEdit* timeout = Edit(dlg, IDC_TIMEOUT);
      timeout->setText(QString::fromUtf8(c.typed));
      QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
      // An accepted entry closes the dialog. A refused one leaves it visible.
      EXPECT_EQ(dlg.isVisible(), !c.accepted);
      if (c.accepted) return;
      ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"请键入一个整数。"});
      EXPECT_EQ(dlg.focusWidget(), timeout);
      EXPECT_EQ(timeout->selectedText(), timeout->text());
      QTest::mouseClick(Button(dlg, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(record.m_nTimeout, c.accepted ? c.value : 33);
    // The store ends up equal to the record, whichever way the dialog was closed.
    EXPECT_EQ(Stored().m_nTimeout, record.m_nTimeout);
    if (c.accepted) {
      EXPECT_TRUE(boxes.Texts().empty());
    }
  }
}

// Return in the delay field acts as OK and meets the same refusal. Because the refused text is
// left selected, the next keys typed replace it. The fixture's boxes_ records the message, since
// this test makes no recorder of its own.
TEST_F(DialogTest, LettersInTheDelayAreRefusedTheSameWay) {
  CommSettings record;
  Run(record, [&](CCommSettingsDlg& dlg) {
    QLineEdit* delay = Edit(dlg, IDC_DELAY);
    delay->selectAll();
    QTest::keyClicks(delay, "fast");
    QTest::keyClick(delay, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), delay);
    EXPECT_EQ(delay->selectedText(), "fast");
    // Typing replaces the selected text, and the corrected value goes through.
    QTest::keyClicks(delay, "250");
    QTest::keyClick(delay, Qt::Key_Return);
  });
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"请键入一个整数。"});
  EXPECT_EQ(record.m_nDelay, 250);
  EXPECT_EQ(Stored().m_nDelay, 250);
}

// Each way of closing the dialog after the port was changed to COM3.
struct WayOut {
  const char* name;
  std::function<void(CCommSettingsDlg&)> close;
  int result;
};

// Enter, in a list or in a field, presses the default OK button. Cancel, Esc and the close box all
// finish with IDCANCEL and keep COM1. The code sent with finished shows which result each way
// produced.
TEST_F(DialogTest, OkAndEnterKeepTheChangeCancelEscAndCloseBoxDoNot) {
  const WayOut ways[] = {
      {"OK", [](CCommSettingsDlg& dlg) { QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton); },
       IDOK},
      {"Enter in a list",
       [](CCommSettingsDlg& dlg) { QTest::keyClick(List(dlg, IDC_PORT), Qt::Key_Return); }, IDOK},
      {"Enter in a field",
       [](CCommSettingsDlg& dlg) { QTest::keyClick(Edit(dlg, IDC_TIMEOUT), Qt::Key_Enter); }, IDOK},
      {"Cancel",
       [](CCommSettingsDlg& dlg) { QTest::mouseClick(Button(dlg, IDCANCEL), Qt::LeftButton); },
       IDCANCEL},
      {"Esc", [](CCommSettingsDlg& dlg) { QTest::keyClick(Edit(dlg, IDC_DELAY), Qt::Key_Escape); },
       IDCANCEL},
      {"close box", [](CCommSettingsDlg& dlg) { dlg.close(); }, IDCANCEL},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    CommSettings record;
    int result = 0;
    Run(record, [&](CCommSettingsDlg& dlg) {
      QObject::connect(&dlg, &QDialog::finished, [&](int r) { result = r; });
      Pick(dlg, IDC_PORT, "COM3");
      way.close(dlg);
    });
    EXPECT_EQ(result, way.result);
    const char* port = way.result == IDOK ? "COM3" : "COM1";
    EXPECT_EQ(record.m_strPort, port);
    EXPECT_EQ(Stored().m_strPort, port);
  }
}

// After a refused OK, Cancel keeps whatever the exchange had already taken: every
// field before the refused one.
TEST_F(DialogTest, CancelAfterRefusedOkKeepsFieldsExchangedBeforeTheRefusal) {
  struct Case {
    const char* timeout;
    const char* delay;
    std::int32_t keptTimeout;
  };
  const Case cases[] = {
      {"abc", "5", 10},   // refused at the time-out: the delay is not reached
      {"20", "abc", 20},  // refused at the delay: the time-out went through
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.timeout) + " / " + c.delay);
    test::RecordedBoxes boxes;
    CommSettings record;
    Run(record, [&](CCommSettingsDlg& dlg) {
      Pick(dlg, IDC_PORT, "COM3");
      Pick(dlg, IDC_BAUDRATE, "19200");
      Pick(dlg, IDC_BYTESIZE, "7");
      Pick(dlg, IDC_PARITY, "Odd");
      Pick(dlg, IDC_STOPBITS, "2");
      Pick(dlg, IDC_FLOWCONTROL, "None");
      Edit(dlg, IDC_TIMEOUT)->setText(c.timeout);
      Edit(dlg, IDC_DELAY)->setText(c.delay);
      QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
      EXPECT_TRUE(dlg.isVisible());
      QTest::mouseClick(Button(dlg, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(boxes.Texts().size(), 1u);
    // The six picks survive the Cancel in both cases. The delay stays 100 even when "5" was typed,
    // because the exchange stopped at the time-out, or at the delay itself, before any delay was
    // taken.
    const CommSettings expected{"COM3", "19200", "7", "Odd", "2", "None", c.keptTimeout, 100};
    EXPECT_EQ(record, expected);
    EXPECT_EQ(Stored(), expected);
  }
}

// With no store file yet, a load followed by Esc still leaves the key holding all eight defaults.
// Each is a REG_SZ text with its terminating zero, and the key holds no other value.
TEST_F(DialogTest, FirstRunCancelledCreatesTheKeyWithTheDefaults) {
  ASSERT_FALSE(std::filesystem::exists(config_.storeFile()));
  CommSettings record;
  record.LoadCommSettings();
  Run(record, [](CCommSettingsDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });

  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegOpenKeyExA(win::HKEY_CURRENT_USER, "Software\\TEVRA\\TotalStation", 0,
                               win::KEY_READ, &key),
            win::ERROR_SUCCESS);
  const std::pair<const char*, std::string> values[] = {
      {"port", "COM1"},  {"baudrate", "9600"},  {"bytesize", "8"}, {"parity", "None"},
      {"stopbits", "1"}, {"Xonoff", "XonXoff"}, {"timeout", "10"}, {"delay", "100"},
  };
  for (const auto& [name, text] : values) {
    char data[256] = {};
    win::DWORD size = sizeof data;
    win::DWORD type = 0;
    ASSERT_EQ(win::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<win::BYTE*>(data),
                                    &size),
              win::ERROR_SUCCESS)
        << name;
    EXPECT_EQ(type, win::REG_SZ) << name;
    // size counts the terminating zero, hence text + '\0'.
    EXPECT_EQ(std::string(data, size), text + '\0') << name;
  }
  win::DWORD valueCount = 0;
  EXPECT_EQ(win::RegQueryInfoKeyA(key, nullptr, &valueCount), win::ERROR_SUCCESS);
  EXPECT_EQ(valueCount, 8u);
  win::RegCloseKey(key);
}

// A store that cannot take the settings: the user is told once, and the record (what
// the next transfer uses) keeps what the dialog gave; nothing half-written is left.
TEST_F(DialogTest, AFailedSaveSaysSoAndKeepsTheDialogsValues) {
  struct Case {
    const char* name;
    std::function<void(const test::TempConfig&)> breakIt;
    bool fails;
  };
  // A file size limit makes every write of a file fail with EFBIG, as a full disk does
  // with ENOSPC; the signal the limit would send is ignored meanwhile.
  const Case cases[] = {
      {"working store", [](const test::TempConfig&) {}, false},
      {"store file is a folder",
       [](const test::TempConfig& c) { std::filesystem::create_directories(c.storeFile()); }, true},
      {"disk full",
       [](const test::TempConfig&) {
         const rlimit small{8, RLIM_INFINITY};
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
       },
       true},
  };
  // The old limit and the old SIGXFSZ handler are saved so they can be restored afterwards. While
  // the signal is ignored, a write over the limit fails with an error instead of ending the
  // process.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case breaks a TempConfig of its own.
    test::TempConfig config;
    c.breakIt(config);
    test::RecordedBoxes boxes;
    CommSettings record;
    Run(record, [&](CCommSettingsDlg& dlg) {
      Pick(dlg, IDC_PORT, "COM3");
      Edit(dlg, IDC_DELAY)->setText("250");
      QTest::mouseClick(Button(dlg, IDOK), Qt::LeftButton);
    });
    // The limit is lifted right after the run, so the checks and the next case can write normally.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);

    EXPECT_EQ(record.m_strPort, "COM3");
    EXPECT_EQ(record.m_nDelay, 250);
    const CommSettings stored = Stored();
    // When the save fails, the store still reads back the defaults, while the record keeps the
    // dialog's values.
    EXPECT_EQ(stored.m_strPort, c.fails ? "COM1" : "COM3");
    EXPECT_EQ(stored.m_nDelay, c.fails ? 100 : 250);
    // A failed save shows exactly one box. A working save shows none.
    EXPECT_EQ(boxes.Texts(),
              c.fails ? std::vector<std::string>{kSettingsNotStored} : std::vector<std::string>{});
  }
  std::signal(SIGXFSZ, oldHandler);
}

}  // namespace
}  // namespace tevra
