#pragma once
// File names as the system keeps them: bytes, usually UTF-8, but a name that came from
// an archive made elsewhere is often in code page 936. Qt's own conversion turns every
// byte that is not UTF-8 into U+FFFD, after which no file of that name can be opened.
// Here each such byte is kept in the text as one of the unpaired surrogates
// U+DC80..U+DCFF, which no valid name decodes to, so the text gives back the exact
// bytes.
#include <QByteArray>
#include <QString>

namespace tevra {

// The bytes as text: UTF-8 decoded, every other byte kept as its stand-in.
QString FileNameFromBytes(const QByteArray& bytes);

// The exact bytes again; any other text as UTF-8.
QByteArray FileNameBytes(const QString& name);

// The name made absolute against the current folder, its stand-ins kept (QFileInfo's
// absolute path passes a relative name through Qt's own decoding, which loses them).
QString AbsoluteFileName(const QString& name);

// The name for people to read: as it is when it is UTF-8, else its bytes read as code
// page 936 when they are that, else with U+FFFD for each byte that is not UTF-8.
QString ShownFileName(const QString& name);

}  // namespace tevra
