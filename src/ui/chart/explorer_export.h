#pragma once
#include <QImage>
#include <QString>
#include <QtGlobal>

class PowerSeries;

// Writing what the explorable chart shows to files the user picked. Both files are made
// owner-only and never through a symbolic link; a failure is returned as text and logged.
namespace explorerexport {

// The rows with time in [fromS, toS] in a session log's columns: time_utc (the run's start plus
// elapsed), elapsed_s, power_mW, range (empty when not known) and wavelength_nm.
bool writeCsv(const QString& path, const PowerSeries& series, double fromS, double toS,
              qint64 runStartUtcMs, QString* error);
bool writePng(const QString& path, const QImage& image, QString* error);

} // namespace explorerexport
