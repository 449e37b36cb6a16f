#pragma once
// The recent-file list of the File menu: most recent first, at most `size` entries.
#include <QString>
#include <QStringList>

namespace tevra {

class CRecentFileList {
 public:
  CRecentFileList(int size, int maxDisplayLength)
      : m_nSize(size), m_nMaxDisplayLength(maxDisplayLength) {}

  // Puts the file at the top; an entry already present moves there. Paths are made
  // absolute so one file never shows twice.
  void Add(const QString& path);
  void Remove(int index);
  const QStringList& Paths() const { return m_arrNames; }
  // The menu text of entry index: "&<n> " and the shortened path, ampersands doubled.
  QString MenuText(int index) const;

  void ReadList();  // from the profile; an unreadable profile gives an empty list
  void WriteList() const;

 private:
  int m_nSize;
  int m_nMaxDisplayLength;
  QStringList m_arrNames;
};

// A path shortened to at most maxLength characters: the root, "...", then as many
// trailing folders as fit and the file name; the file name alone when even that is
// too long.
QString AbbreviatePath(const QString& path, int maxLength);

}  // namespace tevra
