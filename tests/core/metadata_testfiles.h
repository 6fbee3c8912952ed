#pragma once

#include "metadata/mp3types.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantuna::test {

// A fresh temporary folder made the current one for the test's life: the readers open
// CurrentFile.Name relative to it.
class CurrentFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Four header bytes built from their fields; layerCode is the header's own (4 - layer).
inline QByteArray FrameHeaderBytes(int idBit, int layerCode, int bitrateIndex, int freqIndex,
                                   int mode = 0, bool crc = false, bool padding = false)
{
    QByteArray h(4, '\0');
    h[0] = char(0xFF);
    h[1] = char(0xF0 | idBit << 3 | layerCode << 1 | (crc ? 0 : 1));
    h[2] = char(bitrateIndex << 4 | freqIndex << 2 | (padding ? 2 : 0));
    h[3] = char(mode << 6);
    return h;
}

inline QByteArray Header(int idBit, int layer, int bitrateIndex, int freqIndex, int mode = 0)
{
    return FrameHeaderBytes(idBit, 4 - layer, bitrateIndex, freqIndex, mode);
}

// Writes bytes, then extends the file with a hole of zeros up to size when size is larger.
inline void WriteFile(const QString& name, const QByteArray& bytes, qint64 size = -1)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    if (size > bytes.size()) {
        ASSERT_TRUE(f.resize(size));
    }
}

inline QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

inline QByteArray DataFile(const char* name)
{
    return ReadFile(QStringLiteral(VANTUNA_TEST_DATA "/") + QLatin1String(name));
}

// The search record as a file search would fill it.
inline TSearchRec Found(const QString& name)
{
    TSearchRec r;
    r.Name = name;
    r.Size = QFile(name).size();
    return r;
}

// An ID3v2.4 tag of bodySize bytes (plus a footer when asked), its body left zero.
inline QByteArray Id3v2Tag(qint64 bodySize, bool footer = false)
{
    QByteArray t("ID3\x04\x00", 5);
    t.append(char(footer ? 0x10 : 0x00));
    for (int shift : {21, 14, 7, 0})
        t.append(char((bodySize >> shift) & 0x7F));
    t.append(QByteArray(bodySize, '\0'));
    if (footer)
        t.append(QByteArray("3DI\x04\x00", 5) + t.mid(5, 5));
    return t;
}

} // namespace vantuna::test
