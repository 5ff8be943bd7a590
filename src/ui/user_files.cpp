#include "user_files.h"

#include <QFileDialog>

QString QtUserFiles::saveFileName(QWidget* parent, const QString& proposed, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
}

QString QtUserFiles::openFileName(QWidget* parent, const QString& directory,
                                  const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), directory, filter);
}

LoadedSession QtUserFiles::readSessionLog(const QString& path, const std::atomic_bool* cancel,
                                          const std::function<void(double)>& progress) const {
    return ::readSessionLog(path, cancel, progress);
}
