/*
 * Describes, creates and opens the three tables kept in the program folder, and looks after the
 * sort order and the five retained folders. The constructor only sets up the Table objects and
 * binds their columns to Field pointers. After it come CreateMissingFiles, OpenTables and
 * StartUpOrder, in that order, because each relies on what the one before it did. The sort column
 * chosen here picks an index by name from ColumnTable, the same place the schema takes its index
 * names from.
 */
#include "catalogue/catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace vantuna {

namespace {

// Of the columns in the three schemas, Artist alone asks to be required.
FieldDef text(const char* name, int size, bool required = false)
{
    return FieldDef{QString::fromLatin1(name), FieldType::String, size, required};
}

FieldDef typed(const char* name, FieldType type)
{
    return FieldDef{QString::fromLatin1(name), type, 0, false};
}

} // namespace

TableSchema Catalogue::mp3Schema()
{
    TableSchema s;
    s.fields = {text("Title", 50),       text("Where", 10),   text("Artist", 40, true),
                text("Path", PathWidth), text("Genre", 17),   text("Album", 30),
                text("Year", 4),         text("Time", 8),     text("Bitrate", 3),
                text("Freq", 2),         text("Comment", 30), typed("Size", FieldType::Float)};
    s.indexes << IndexDef{
        QString(),
        {QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("Where")},
        true};
    // One index for each column from colArtist on, named from the same ColumnTable row that
    // ApplySortOrder and SortBy read. The names must agree, or a sort would ask for an index the
    // table does not have.
    for (int c = colArtist; c < CatalogueColumnCount; ++c)
        s.indexes << IndexDef{
            ColumnTable[SortIndexNames][c], {ColumnTable[SortFieldNames][c]}, false};
    return s;
}

TableSchema Catalogue::setupSchema()
{
    TableSchema s;
    // These names are looked up again as strings in bindFields, so a column renamed here must be
    // renamed there as well.
    s.fields = {text("Ld1", PathWidth),
                text("Ld2", PathWidth),
                text("Ld3", PathWidth),
                text("Ld4", PathWidth),
                text("Ld5", PathWidth),
                text("Decoder", PathWidth),
                text("DecSw", 20),
                text("RenRC", 30),
                text("RenCT", 1),
                typed("RenT", FieldType::Integer),
                typed("AT", FieldType::Boolean),
                typed("AscRB", FieldType::Integer),
                text("AscST", 1),
                typed("HtmlLink", FieldType::Boolean),
                text("HtmlSt", 255),
                text("PrintF", 10)};
    return s;
}

TableSchema Catalogue::undoRenSchema()
{
    TableSchema s;
    s.fields = {text("F", PathWidth)};
    return s;
}

Catalogue::Catalogue(const QString& programFolder, QObject* parent)
    : QObject(parent), m_folder(programFolder)
{
    tMp3 = new Table(m_folder, QStringLiteral("mp3.db"), mp3Schema(), this);
    tSetup = new Table(m_folder, QStringLiteral("setup.db"), setupSchema(), this);
    tUndoRen = new Table(m_folder, QStringLiteral("undoRen.db"), undoRenSchema(), this);
    dsMp3 = std::make_unique<DataSource>(tMp3);
    dsSetup = std::make_unique<DataSource>(tSetup);
    dsUndoRen = std::make_unique<DataSource>(tUndoRen);
    // Settings must survive a crash at any moment: every post goes to disk at once.
    tSetup->afterPost = [](Table& t) { t.flushBuffers(); };
    // Comes last because it looks the fields up in the tables made above.
    bindFields();
}

Catalogue::~Catalogue() = default;

// Looks each column up once and keeps the pointer, so the rest of the code reads and writes fields
// without a search by name. It runs before any table is opened.
void Catalogue::bindFields()
{
    tMp3Title = tMp3->fieldByName(QStringLiteral("Title"));
    tMp3Where = tMp3->fieldByName(QStringLiteral("Where"));
    tMp3Artist = tMp3->fieldByName(QStringLiteral("Artist"));
    tMp3Path = tMp3->fieldByName(QStringLiteral("Path"));
    tMp3Genre = tMp3->fieldByName(QStringLiteral("Genre"));
    tMp3Album = tMp3->fieldByName(QStringLiteral("Album"));
    tMp3Year = tMp3->fieldByName(QStringLiteral("Year"));
    tMp3Time = tMp3->fieldByName(QStringLiteral("Time"));
    tMp3Bitrate = tMp3->fieldByName(QStringLiteral("Bitrate"));
    tMp3Freq = tMp3->fieldByName(QStringLiteral("Freq"));
    tMp3Comment = tMp3->fieldByName(QStringLiteral("Comment"));
    tMp3Size = tMp3->fieldByName(QStringLiteral("Size"));

    tSetupLd1 = tSetup->fieldByName(QStringLiteral("Ld1"));
    tSetupLd2 = tSetup->fieldByName(QStringLiteral("Ld2"));
    tSetupLd3 = tSetup->fieldByName(QStringLiteral("Ld3"));
    tSetupLd4 = tSetup->fieldByName(QStringLiteral("Ld4"));
    tSetupLd5 = tSetup->fieldByName(QStringLiteral("Ld5"));
    tSetupDecoder = tSetup->fieldByName(QStringLiteral("Decoder"));
    tSetupDecSw = tSetup->fieldByName(QStringLiteral("DecSw"));
    tSetupRenRC = tSetup->fieldByName(QStringLiteral("RenRC"));
    tSetupRenCT = tSetup->fieldByName(QStringLiteral("RenCT"));
    tSetupRenT = tSetup->fieldByName(QStringLiteral("RenT"));
    tSetupAT = tSetup->fieldByName(QStringLiteral("AT"));
    tSetupAscRB = tSetup->fieldByName(QStringLiteral("AscRB"));
    tSetupAscST = tSetup->fieldByName(QStringLiteral("AscST"));
    tSetupHtmlLink = tSetup->fieldByName(QStringLiteral("HtmlLink"));
    tSetupHtmlSt = tSetup->fieldByName(QStringLiteral("HtmlSt"));
    tSetupPrintF = tSetup->fieldByName(QStringLiteral("PrintF"));

    tUndoRenF = tUndoRen->fieldByName(QStringLiteral("F"));
}

std::array<Field*, 5> Catalogue::retainedFolderFields() const
{
    // The order matters: RememberFolder puts the newest folder in Ld1 and lets the one in Ld5 drop
    // out.
    return {tSetupLd1, tSetupLd2, tSetupLd3, tSetupLd4, tSetupLd5};
}

void Catalogue::CreateMissingFiles()
{
    if (!QDir().mkpath(m_folder))
        throw IoError(QStringLiteral("Cannot create the program folder %1").arg(m_folder));
    // Has to be read before the loop below, which creates setup.db and would make every start look
    // like one with old settings.
    const bool newSettings = !tSetup->exists();
    // While an upgrade is pending a missing mp3.db is its failure to report, never a first run:
    // a fresh empty catalogue would make the next start see nothing left to upgrade.
    const bool upgradePending =
        QFileInfo::exists(QDir(m_folder).filePath(QStringLiteral("mp3new.db")));
    // Only mp3.db is held back by a pending upgrade; the other two tables are created regardless.
    for (Table* t : {tMp3, tSetup, tUndoRen})
        if (!t->exists() && !(t == tMp3 && upgradePending))
            t->createTable();
    // Decoding works out of the box when the bundled decoder is installed beside the program.
    const QString decoder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("l3dec"));
    if (newSettings && QFileInfo(decoder).isExecutable()) {
        // Opened just to add the first settings row and closed again; OpenTables opens it for use
        // later.
        tSetup->open();
        tSetup->append();
        tSetupDecoder->setAsString(QDir::toNativeSeparators(decoder));
        tSetup->post();
        tSetup->close();
    }
    const QString templatePath = QDir(m_folder).filePath(QStringLiteral("template"));
    // Written only when absent, so a template the user has changed is kept. If the file cannot be
    // opened or written, IoError carries the reason.
    if (!QFileInfo::exists(templatePath)) {
        QFile file(templatePath);
        if (!file.open(QIODevice::WriteOnly) || file.write("artist - title\r\n") < 0)
            throw IoError(
                QStringLiteral("Cannot write %1: %2").arg(templatePath, file.errorString()));
    }
}

void Catalogue::OpenTables()
{
    tMp3->open();
    tSetup->open();
}

void Catalogue::StartUpOrder()
{
    // Set before ApplySortOrder, which reads it; first() follows because the order decides which
    // record is on top.
    SortColumn = colArtist;
    ApplySortOrder();
    tMp3->first();
    SearchText.clear();
    BlankRetainedFolders();
}

void Catalogue::BlankRetainedFolders()
{
    // A folder is kept if the process can change into it, so one that was deleted or sits on an
    // absent drive is blanked. Blanked slots stay where they are: with Ld2 gone, Ld1 and Ld3 keep
    // their places. As a side effect the current directory becomes the last folder that could be
    // entered.
    tSetup->edit();
    for (Field* f : retainedFolderFields()) {
        const QString folder = f->asString();
        if (folder.isEmpty() || !QDir::setCurrent(folder))
            f->setAsString(QString());
    }
    tSetup->post();
}

void Catalogue::ApplySortOrder()
{
    tMp3->setIndexName(ColumnTable[SortIndexNames][SortColumn]);
}

void Catalogue::SortBy(std::uint8_t column)
{
    // The index is switched first, so if that throws, SortColumn still names the order in force.
    tMp3->setIndexName(ColumnTable[SortIndexNames][column]);
    SortColumn = column;
}

bool Catalogue::RememberFolder(const QString& folder)
{
    const std::array<Field*, 5> ld = retainedFolderFields();
    // A folder already in the list, compared as exact text, changes nothing: it is not moved to
    // the front, and false is returned without a post.
    for (int i = 4; i >= 0; --i)
        if (ld[i]->asString() == folder)
            return false;
    tSetup->edit();
    // Runs from the last slot down so that each value is copied before it is overwritten. With A,
    // B, C, D, E retained, adding F gives F, A, B, C, D. Counting upwards would spread A over all
    // the slots.
    for (int i = 4; i > 0; --i)
        ld[i]->setAsString(ld[i - 1]->asString());
    ld[0]->setAsString(folder);
    tSetup->post();
    return true;
}

QStringList Catalogue::RetainedFolders() const
{
    QStringList out;
    // Blank slots are included, so the list has five entries, in slot order.
    for (Field* f : retainedFolderFields())
        out << f->asString();
    return out;
}

bool Catalogue::SwapArtistTitle() const
{
    // The field is read only once the table is known to exist, to be open and to hold a row; until
    // then the answer is false.
    return tSetup && tSetup->active() && !tSetup->isEmpty() && tSetupAT->asBoolean();
}

} // namespace vantuna
