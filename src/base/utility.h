// File, path and text helpers shared across the program.
//
// Path helpers accept both "/" and "\" as separators; folders they return end in "/". Text is
// measured in bytes of UTF-8 where a byte length matters (ShortenText). Nothing here throws;
// failures come back as empty strings, false, 0 or the zero date.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lumora {

// Path with "/" appended, unless it is empty or already ends in "/" or "\".
QString AddPathDelimiter(const QString& Path);
// Path without any trailing "/" and "\" characters ("/" itself becomes empty).
QString StripPathDelimiters(const QString& Path);
// The characters between the last separator and the last "." of the whole text; empty when there
// is no "." or the last "." lies before the last separator ("dir.d/file").
QString ExtractBaseName(const QString& Path);
// The characters after the last separator; the whole text when there is none.
QString ExtractNameOfPath(const QString& Path);

// "key=value" lines: the key is the text before the first "=" (all of it without one), the value
// the text after it (empty without one). Nothing is trimmed.
QString KeyOfPair(const QString& Text);
QString ValueOfPair(const QString& Text);
// True when one line of List equals Text exactly (case-sensitive).
bool ListContains(const QString& Text, const QStringList& List);

// Names in the order a person reads them: runs of digits compare as numbers ("img2" before
// "img10"), letters without regard to case; names equal so are ordered exactly, so that the order
// is total.
int NaturalCompare(const QString& A, const QString& B);

// True when FileName is an existing regular file that this process can open for reading and
// writing, that has at least one write permission bit (the analogue of "not read-only", which also
// holds for root), and that nobody holds an flock() on. Linux has no share modes, so a file merely
// held open by another process still counts as writable; there is no "system" attribute.
bool IsFileWritable(const QString& FileName);

// Name plus the first free suffix "_" + Depth (at least three digits: _001, _099, _100), counting
// up from Depth. A suffix is taken when Dir + "/" + Name + suffix + Ext is not an existing file and
// Dir + Name + suffix + Ext (no separator added: callers pass Dir with its trailing "/" and List
// holds full paths) is not a line of List. Ext is appended as given, with its leading dot.
QString MakeUniqueName(const QString& Dir, const QString& Ext, const QString& Name, int Depth,
                       const QStringList& List);

// Result of CheckFolderWritable; the numbers are the ones callers test for.
enum TFolderWritable : int {
  fwEmpty = 0,     // the trimmed folder text is empty
  fwWritable = 1,  // a probe file could be created (and was removed again)
  fwDenied = 2,    // the folder exists but no file can be created in it
  fwMissing = 3    // the folder does not exist
};
// Probes by creating Folder + "/0.a@m0" ("0" appended while such a name exists) and removing it.
TFolderWritable CheckFolderWritable(const QString& Folder);

// Creates every missing folder level of Path; true when the whole path is a folder afterwards.
bool ForceFolders(const QString& Path);
// Makes sure the file's folder exists, then creates the file empty (an existing file is emptied).
bool CreateEmptyFile(const QString& FileName);

inline constexpr int kShortenHead = 0;  // "..." + last MaxLen - 3 bytes
inline constexpr int kShortenTail = 2;  // first MaxLen - 6 bytes + "..."
// Text of more than MaxLen UTF-8 bytes shortened with "..."; MaxLen below 3 or an unknown Mode
// leaves it unchanged. A cut never splits a character, so the result is always valid UTF-8: in
// tail mode a character straddling the cut is dropped, in head mode it is skipped.
QString ShortenText(const QString& Text, int MaxLen, int Mode);

// Folder of the running executable, with a trailing "/".
QString GetProgramFolder();

// The per-user folders the program uses, following the XDG base-directory variables.
enum TSpecialFolder : int {
  sfData,       // $XDG_DATA_HOME, default ~/.local/share (profiles, presets)
  sfConfig,     // $XDG_CONFIG_HOME, default ~/.config (settings file)
  sfState,      // $XDG_STATE_HOME, default ~/.local/state (log)
  sfCache,      // $XDG_CACHE_HOME, default ~/.cache (temporary files)
  sfPictures,   // the user's pictures folder (xdg user dirs), default ~/Pictures
  sfDocuments,  // the user's documents folder, default ~/Documents
  sfHome        // $HOME
};
// The folder with a trailing "/". It is not created: callers create their own sub-folders with
// ForceFolders, which makes the missing levels above them too.
QString GetSpecialFolder(TSpecialFolder Folder);

// The zero date (1899-12-30 00:00:00, local) that the time helpers give for a missing file.
QDateTime ZeroDateTime();
// Creation time in local time: the birth time when the file system records one, else the last
// status change, which is the closest thing Linux keeps.
QDateTime GetFileCreatedTime(const QString& Path);
// Last modification time in local time.
QDateTime GetFileModifiedTime(const QString& Path);
// Size in bytes; 0 when the path is missing or not a regular file.
qint64 GetFileSize64(const QString& Path);

// The largest size of W x H's proportions inside MaxW x MaxH: scale = min(MaxW / W, MaxH / H),
// each side truncated and at least 1, computed exactly (the side that decides the scale fills the
// box). Nothing is written when W or H is 0.
void ScaleToFit(int W, int H, int MaxW, int MaxH, int& OutW, int& OutH);

}  // namespace lumora
