/*
 * Carries out the work behind the Info dialog: totals of a selection, texts for a frame header,
 * and saving, clearing, importing or deriving tags for one file or many. Everything passes through
 * the shared MainState: SearchFile sets CurrentFile, then the tag or header calls follow, with
 * TagBuffer holding the tag being worked on. The functions for a selection skip names that are not
 * found, and those that write tags ask first and give one message at the end.
 */
#include "metadata/infoselection.h"

#include "metadata/mainstate.h"
#include "metadata/filesearch.h"
#include "metadata/genres.h"
#include "metadata/id3tag.h"
#include "metadata/mpegheader.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/text.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace vantuna {

namespace {

constexpr std::uint8_t NoGenre = 255;
constexpr int TextWidth = 30;
constexpr int YearWidth = 4;

const QString Blank = QStringLiteral(" ");

QString padded(const QString& text, int width)
{
    return PadText(text, 1, width, Blank);
}

// Drops the last four characters whatever they are: "song.mp3" gives "song", while ".mp3" or
// anything shorter gives an empty string.
QString withoutExtension(const QString& name)
{
    const qsizetype length = charCount(name);
    return length <= 4 ? QString() : leftChars(name, length - 4);
}

// Edits use -1 for no genre. 110 is the last number kept; 111 and above, including 255, become -1,
// and tagGenre turns -1 back into 255.
int editGenre(std::uint8_t genre)
{
    return genre < GenreCount ? genre : -1;
}

std::uint8_t tagGenre(int genre)
{
    return genre >= 0 && genre < GenreCount ? std::uint8_t(genre) : NoGenre;
}

bool askAll(const QString& question)
{
    return prompter().messageDlg(question, MsgType::Warning, mbYes | mbNo) == mbYes;
}

void report(bool allWritten, const QString& success, const QString& failure)
{
    if (allWritten)
        prompter().messageDlg(success, MsgType::Information, mbOK);
    else
        prompter().messageDlg(failure, MsgType::Error, mbOK);
}

// Import leaves the user where the file list is, with the file it started on, however it ends.
class ImportRestore
{
public:
    // Copies CurrentFile at construction, so the object must exist before readChosenTag replaces
    // it. TagBuffer is not part of what is restored.
    ImportRestore(MainState& state, const QString& listFolder)
        : m_state(state), m_folder(listFolder), m_file(state.CurrentFile)
    {
    }
    // Runs on each early return and also when an exception leaves the import.
    ~ImportRestore()
    {
        QDir::setCurrent(m_folder);
        m_state.CurrentFile = m_file;
    }
    ImportRestore(const ImportRestore&) = delete;
    ImportRestore& operator=(const ImportRestore&) = delete;

private:
    MainState& m_state;
    QString m_folder;
    TSearchRec m_file;
};

// The two failures are kept apart because the import for a selection reports an untagged file but
// ends silently on one not found.
enum class ChosenTag
{
    NotFound,
    Untagged,
    Tagged
};

// Finds the chosen file in its own folder, which becomes the current one, and reads its tag.
ChosenTag readChosenTag(MainState& state, const QString& chosen)
{
    const QFileInfo info(chosen);
    // SearchFile gets the bare name, so the folder must be changed first; if that fails, the
    // search is not tried and CurrentFile stays as it was.
    if (!QDir::setCurrent(info.absolutePath()) || !SearchFile(info.fileName(), state.CurrentFile))
        return ChosenTag::NotFound;
    return state.ReadTag() ? ChosenTag::Tagged : ChosenTag::Untagged;
}

} // namespace

qint64 RoundedSeconds(double playTime)
{
    return qint64(std::round(playTime));
}

QString TotalTimeText(qint64 totalSeconds)
{
    // Hours appear only above 3600 seconds: 3600 itself still shows as 60 minutes, while 3725
    // splits into 1 hour, 2 minutes and 5 seconds. The trim removes the padding before the leading
    // number.
    const QString seconds = PadText(QString::number(totalSeconds % 60), 2, 2, QStringLiteral("0"));
    if (totalSeconds <= 3600)
        return (PadText(QString::number(totalSeconds / 60), 2, 6, Blank) + u':' + seconds)
            .trimmed();
    return (PadText(QString::number(totalSeconds / 3600), 2, 4, Blank) + u':' +
            PadText(QString::number(totalSeconds / 60 % 60), 2, 2, Blank) + u':' + seconds)
        .trimmed();
}

QString BytesText(qint64 bytes)
{
    return FormatThousands(bytes) + QStringLiteral(" bytes");
}

QString KilobytesText(qint64 bytes)
{
    // Whole division drops the remainder, so 2047 bytes show as 1K.
    return FormatThousands(bytes / 1024) + u'K';
}

SelectionTotals ScanSelection(MainState& state, const QStringList& selectedNames)
{
    // Emptied first, so a scan ended by an exception does not leave the texts of an earlier
    // selection.
    state.SelectionTimeText.clear();
    state.SelectionSizeText.clear();
    const qsizetype count = selectedNames.size();
    auto busy = openProgress(QStringLiteral("Reading Mp3's..."), BusyClip::FindFile, int(count));
    SelectionTotals totals;
    for (const QString& name : selectedNames) {
        if (!SearchFile(name, state.CurrentFile))
            continue;
        // Counts files found, with or without a valid header, while time and size add up only
        // those with one. Names not found do not advance the label: with one of three missing it
        // ends at 2 out of 3.
        ++totals.found;
        busy->setLabel(QStringLiteral("%1 out of %2   ").arg(totals.found).arg(count));
        busy->step();
        if (state.ReadMpegHeader()) {
            totals.playTime += state.MpegHeaderInfo.PlayTime;
            totals.bytes += state.CurrentFile.Size;
        }
    }
    // Rounds the sum once, not each file: two files of 1.4 seconds make 2.8 and show as 3, where
    // rounding each would give 2.
    state.SelectionTimeText = TotalTimeText(RoundedSeconds(totals.playTime));
    state.SelectionSizeText = KilobytesText(totals.bytes);
    return totals;
}

HeaderTexts MpegHeaderTexts(const TMpegHeaderInfo& info)
{
    HeaderTexts t;
    t.time = info.Minutes + u':' + info.Seconds;
    t.layer = QStringLiteral("%1 (%2)").arg(info.Layer).arg(2 - info.IdBit);
    // Mode and the two frequency indexes are checked before they reach the tables; out of range
    // they give an empty mode and 0 Hz.
    t.mode = info.Mode < ModeNames.size() ? ModeNames[info.Mode] : QString();
    t.bitrate = QString::number(ShownBitrate(info)) + QStringLiteral(" bps");
    const int freq =
        info.IdBit < 2 && info.FreqIndex < 3 ? FrequencyTable[info.IdBit][info.FreqIndex] : 0;
    t.frequency = QString::number(freq) + QStringLiteral(" Hz");
    return t;
}

TagEdits TagBufferEdits(const TTagBuffer& TagBuffer)
{
    TagEdits e;
    e.artist = TagText(TagBuffer, TagField::Artist);
    e.title = TagText(TagBuffer, TagField::Title);
    e.album = TagText(TagBuffer, TagField::Album);
    e.year = TagText(TagBuffer, TagField::Year);
    e.comment = TagText(TagBuffer, TagField::Comment);
    e.genre = editGenre(TagBuffer.Genre());
    return e;
}

bool SaveShownTag(MainState& state, TagEdits& edits)
{
    struct Place
    {
        // A reference into edits, so that setting p.text below changes the caller's edits even
        // though the array is const.
        QString& text;
        TagField field;
        int width;
    };
    const Place places[] = {
        {edits.artist, TagField::Artist, TextWidth},   {edits.title, TagField::Title, TextWidth},
        {edits.album, TagField::Album, TextWidth},     {edits.year, TagField::Year, YearWidth},
        {edits.comment, TagField::Comment, TextWidth},
    };
    TTagBuffer& tag = state.TagBuffer;
    for (const Place& p : places)
        SetTagText(tag, p.field, padded(TrimBlanks(p.text), p.width));
    tag.Genre() = tagGenre(edits.genre);

    // The edits show the bytes the file will hold, not what was typed.
    TTagBuffer stored = tag;
    // Normalizes a copy and leaves the buffer for WriteTag as the edits filled it. A typed
    // character above U+00FF, for example, comes back to the edit as '?'. The edits are updated
    // before the write, so they change even if it fails.
    NormalizeTag(stored);
    for (const Place& p : places)
        p.text = padded(TagText(stored, p.field), p.width);
    edits.genre = editGenre(stored.Genre());

    const bool written = state.WriteTag();
    if (written)
        prompter().messageDlg(QStringLiteral("Tag saved successfully"), MsgType::Information, mbOK);
    else
        prompter().messageDlg(QStringLiteral("Could not save Tag"), MsgType::Error, mbOK);
    return written;
}

bool ClearShownTag(MainState& state, const QString& shownName)
{
    if (prompter().messageDlg(QStringLiteral("Clear Tag?"), MsgType::Warning, mbYes | mbNo) !=
        mbYes)
        return false;
    // Points CurrentFile at the shown file before anything is written; when it is not found, no
    // tag is touched.
    if (!SearchFile(shownName, state.CurrentFile))
        return false;
    state.ClearTag();
    if (state.WriteTag())
        prompter().messageDlg(QStringLiteral("Tag cleared successfully"), MsgType::Information,
                              mbOK);
    else
        prompter().messageDlg(QStringLiteral("Could not clear Tag"), MsgType::Error, mbOK);
    // True means that clearing was attempted, even if the write failed; false means the user
    // declined or the file was not found.
    return true;
}

NameParts NameFromShownFile(MainState& state, const QString& shownName, bool AT)
{
    const QString name = withoutExtension(shownName);
    NameParts parts;
    parts.matched = state.MatchTemplate(name, AT);
    if (parts.matched) {
        parts.artist = state.ParsedArtist.trimmed();
        parts.title = state.ParsedTitle.trimmed();
    } else {
        // Without a match the whole name becomes the title and the artist stays empty: "intro.mp3"
        // gives the title "intro". Nothing is written here.
        parts.title = name.trimmed();
    }
    return parts;
}

std::optional<TagEdits> ImportTagForShown(MainState& state, const QString& listFolder)
{
    const QString chosen =
        prompter().openFile(QStringLiteral("Open Mp3"), QStringLiteral("Mp3|*.mp3"), listFolder);
    if (chosen.isEmpty())
        return std::nullopt;
    ImportRestore restore(state, listFolder);
    if (readChosenTag(state, chosen) != ChosenTag::Tagged)
        return std::nullopt;
    TagEdits e = TagBufferEdits(state.TagBuffer);
    // Artist and title belong to the chosen file, so only album, year, comment and genre are
    // handed on. The result is for the edits; no file is written.
    e.artist.clear();
    e.title.clear();
    return e;
}

void ImportTagForSelection(MainState& state, const QString& listFolder,
                           const QStringList& selectedNames)
{
    const QString chosen =
        prompter().openFile(QStringLiteral("Open Mp3"), QStringLiteral("Mp3|*.mp3"), listFolder);
    if (chosen.isEmpty())
        return;
    ImportRestore restore(state, listFolder);
    if (!askAll(QStringLiteral("Update Tag info from 1 Mp3 for ALL selected Mp3's?")))
        return;
    const ChosenTag source = readChosenTag(state, chosen);
    if (source == ChosenTag::NotFound)
        return;
    if (source == ChosenTag::Untagged) {
        prompter().messageDlg(QStringLiteral("Could not import tag"), MsgType::Error, mbOK);
        return;
    }
    // Taken out of TagBuffer now, because ReadTag in the loop below refills it for each selected
    // file.
    const QString album = padded(TagText(state.TagBuffer, TagField::Album), TextWidth);
    const QString year = padded(TagText(state.TagBuffer, TagField::Year), YearWidth);
    const QString comment = padded(TagText(state.TagBuffer, TagField::Comment), TextWidth);
    const std::uint8_t genre = state.TagBuffer.Genre();

    // readChosenTag moved to the chosen file's folder, and the selected names are looked up in the
    // list's folder. The restore object would go back only at the end.
    QDir::setCurrent(listFolder);
    bool allWritten = true;
    for (const QString& name : selectedNames) {
        // Reading first keeps each file's own artist and title. A file without a tag is skipped
        // and does not count as an error, so the success message can still follow.
        if (!SearchFile(name, state.CurrentFile) || !state.ReadTag())
            continue;
        SetTagText(state.TagBuffer, TagField::Album, album);
        SetTagText(state.TagBuffer, TagField::Year, year);
        SetTagText(state.TagBuffer, TagField::Comment, comment);
        state.TagBuffer.Genre() = genre;
        if (!state.WriteTag())
            allWritten = false;
    }
    report(allWritten, QStringLiteral("Tags updated successfully"),
           QStringLiteral("Error(s) saving tags!"));
}

void NamesForSelection(MainState& state, const QStringList& selectedNames, bool AT)
{
    if (!askAll(QStringLiteral("Get Tag info from Filename for ALL selected Mp3's?")))
        return;
    bool allWritten = true;
    for (const QString& name : selectedNames) {
        if (!SearchFile(name, state.CurrentFile))
            continue;
        // Starts blank, so a name that matches no template writes an empty artist over the one in
        // the tag.
        QString artist = padded(QString(), TextWidth);
        QString title = artist;
        const QString bare = withoutExtension(state.CurrentFile.Name);
        if (state.MatchTemplate(bare, AT)) {
            artist = padded(state.ParsedArtist, TextWidth);
            title = padded(state.ParsedTitle, TextWidth);
        } else {
            title = padded(bare, TextWidth);
        }
        // Must come before the fields are set, since it refills the buffer; it keeps album, year,
        // comment and genre. The result is not tested, so unlike in the import an untagged file is
        // not skipped.
        state.ReadTag();
        SetTagText(state.TagBuffer, TagField::Artist, artist);
        SetTagText(state.TagBuffer, TagField::Title, title);
        if (!state.WriteTag())
            allWritten = false;
    }
    report(allWritten, QStringLiteral("Tags updated successfully"),
           QStringLiteral("Error(s) saving tags!"));
}

void ClearSelectionTags(MainState& state, const QStringList& selectedNames)
{
    if (!askAll(QStringLiteral("Clear Tag info for ALL selected Mp3's?")))
        return;
    bool allWritten = true;
    for (const QString& name : selectedNames) {
        if (!SearchFile(name, state.CurrentFile))
            continue;
        // Cleared anew for each file, because WriteTag in id3tag.cpp leaves the file's former tag
        // in the buffer it is given.
        state.ClearTag();
        if (!state.WriteTag())
            allWritten = false;
    }
    report(allWritten, QStringLiteral("Tags cleared successfully"),
           QStringLiteral("Error(s) clearing tags!"));
}

} // namespace vantuna
