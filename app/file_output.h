#pragma once
// The save dialog of the data commands, one filter per kind of file, and the write that
// goes with it: the whole file replaced at once or left as it was.
#include <span>
#include <string_view>

#include <QString>
#include <QStringList>

class QWidget;

namespace tevra {

struct FileFilter {
  QString label;      // shown in the dialog, before the pattern
  QString extension;  // without the dot
};

// Asks for a file to write. A name typed without an extension gets the chosen filter's.
// On acceptance path is the file and filter the index of the chosen filter; false when
// the user cancelled.
bool PromptSaveFile(QWidget* parent, const QString& title, std::span<const FileFilter> filters,
                    QString& path, int& filter);

// Asks for a points file to read: any file, as its format is found from the content, as
// tevra-survey finds it. False when the user cancelled.
bool PromptOpenPointsFile(QWidget* parent, const QString& title, QString& path);

// The box that refuses a name whose extension several kinds of file share, none of them
// the chosen filter's: it names the filters to choose from.
void SayExtensionShared(const QString& path, const QStringList& filterLabels);

// Replaces the file with bytes (a temporary file beside it, renamed over it when
// complete). A failure is told in a message box, with the system's reason, and leaves
// an existing file as it was; false then.
bool WriteWholeFile(const QString& path, std::string_view bytes);

// The box of a failed write, for writers that do not go through WriteWholeFile (GDAL's):
// the file and the reason; and a failing step's errno (or files' own codes) in words.
void SayCannotWrite(const QString& path, const QString& reason);
QString FileErrorReason(int error);

}  // namespace tevra
