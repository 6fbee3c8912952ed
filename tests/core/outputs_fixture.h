#pragma once

#include "catalogue/catalogue.h"
#include "platform/progress.h"
#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vantuna::test {

// One catalogue record as the tests write it.
struct Song
{
    QString artist;
    QString title;
    QString where = {};
    double size = 0;
    QString path = {};
    QString album = {};
};

// A fresh catalogue in a temporary program folder, its settings record made, a scratch folder
// for the files the runs write, and a busy window that counts its openings and closings.
class OutputsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        catalogue = std::make_unique<Catalogue>(folder.path());
        catalogue->CreateMissingFiles();
        catalogue->OpenTables();
        catalogue->StartUpOrder();
    }
    void TearDown() override { catalogue.reset(); }

    void add(const Song& s)
    {
        Table& t = *catalogue->tMp3;
        t.append();
        catalogue->tMp3Artist->setAsString(s.artist);
        catalogue->tMp3Title->setAsString(s.title);
        catalogue->tMp3Where->setAsString(s.where);
        catalogue->tMp3Size->setAsFloat(s.size);
        catalogue->tMp3Path->setAsString(s.path);
        catalogue->tMp3Album->setAsString(s.album);
        t.post();
    }
    QString scratchFile(const QString& name) const { return scratch.filePath(name); }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeAll(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // The file's lines, split at CR LF; the last line ends with CR LF too.
    static QStringList lines(const QString& path)
    {
        const QString text = QString::fromUtf8(readAll(path));
        EXPECT_TRUE(text.isEmpty() || text.endsWith(QStringLiteral("\r\n")));
        QStringList out = text.split(QStringLiteral("\r\n"));
        out.removeLast();
        return out;
    }
    // The screen state every run must leave, however it ended.
    void expectScreenRestored() const
    {
        EXPECT_EQ(busy.open(), 0) << "busy window left open";
        EXPECT_FALSE(catalogue->tMp3->controlsDisabled()) << "grid updates left suspended";
    }

    TempProgramFolder folder;
    QTemporaryDir scratch;
    std::unique_ptr<Catalogue> catalogue;
    ProgressRecorder busy;

};

// The outside tool when installed, else empty (its tests skip).
inline QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace vantuna::test
