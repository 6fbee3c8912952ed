#pragma once

// The file panel's controls: drive box, folder list, file list and filter box, linked as the
// old file-system controls were (a drive change moves the folder list, a folder change re-lists
// the files, a filter change sets the mask and re-lists).

#include <QComboBox>
#include <QListView>
#include <QListWidget>

namespace vantuna {

class DirectoryListBox;
class FileListBox;

class DriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    void setDirList(DirectoryListBox* list) { m_dirList = list; }

private:
    DirectoryListBox* m_dirList = nullptr;
};

class DirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr) : QListWidget(parent) {}
    void setFileList(FileListBox* list) { m_fileList = list; }

private:
    FileListBox* m_fileList = nullptr;
};

class FileListBox : public QListView
{
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr) : QListView(parent) {}
};

class FilterComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FilterComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    void setFileList(FileListBox* list) { m_fileList = list; }

private:
    FileListBox* m_fileList = nullptr;
};

} // namespace vantuna
