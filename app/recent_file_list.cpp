/*
 * Keeps the File menu's recent files in m_arrNames, newest first and capped at m_nSize, and stores
 * them in the profile section "Recent File List" as File1, File2 and so on. ReadList and WriteList
 * are the only way in and out of the profile, and AbbreviatePath shortens each path for its menu
 * text.
 */
#include "app/recent_file_list.h"

#include <QDir>

#include "app/profile.h"
#include "platform/mbcs/file_name.h"

namespace tevra {

namespace {
constexpr const char* kSection = "Recent File List";
}

void CRecentFileList::Add(const QString& path) {
  const QString absolute = AbsoluteFileName(path);
  // Removing before prepending keeps one entry per absolute path; entries past m_nSize then drop
  // off the end.
  m_arrNames.removeAll(absolute);
  m_arrNames.prepend(absolute);
  while (m_arrNames.size() > m_nSize) m_arrNames.removeLast();
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < m_arrNames.size()) m_arrNames.removeAt(index);
}

QString CRecentFileList::MenuText(int index) const {
  // value(index) gives an empty string for an index out of range.
  QString shown = AbbreviatePath(QDir::toNativeSeparators(ShownFileName(m_arrNames.value(index))),
                                 m_nMaxDisplayLength);
  // A single & would mark an accelerator, so each is doubled; the &n prefix makes the entry's
  // number the accelerator.
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("&%1 ").arg(index + 1) + shown;
}

void CRecentFileList::ReadList() {
  m_arrNames.clear();
  for (int i = 1; i <= m_nSize; ++i) {
    const QString name = GetProfileString(kSection, QStringLiteral("File%1").arg(i));
    // Empty and repeated entries are skipped, so gaps in the numbering close up.
    if (!name.isEmpty() && !m_arrNames.contains(name)) m_arrNames.append(name);
  }
}

void CRecentFileList::WriteList() const {
  QStringList values;
  for (const QString& name : m_arrNames) values.append(name);
  ReplaceProfileSection(kSection, QStringLiteral("File%1"), values);
}

QString AbbreviatePath(const QString& path, int maxLength) {
  if (path.size() <= maxLength) return path;
  const int lastSlash = path.lastIndexOf(QLatin1Char('/'));
  const QString fileName = path.mid(lastSlash + 1);
  const QString root = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
  const QString dots = QStringLiteral("...");
  // Drop leading folders one at a time until what remains fits behind root + "...".
  int cut = root.size();
  // With maxLength 20, "/home/user/docs/plan.txt" (24) first tries "/.../user/docs/plan.txt" (23),
  // then "/.../docs/plan.txt" (18), which fits and is returned.
  while (cut < lastSlash) {
    const int next = path.indexOf(QLatin1Char('/'), cut + 1);
    if (next < 0 || next > lastSlash) break;
    const QString tail = path.mid(next);  // starts with '/'
    if (root.size() + dots.size() + tail.size() <= maxLength) return root + dots + tail;
    cut = next;
  }
  // No trailing folders fit, so the file name stands alone, even when it is longer than maxLength.
  return fileName;
}

}  // namespace tevra
