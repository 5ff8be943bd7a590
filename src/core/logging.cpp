/*
 * Defines the logging categories that the core's source files share, each under the korva prefix
 * that filter rules match.
 */
#include "logging.h"

Q_LOGGING_CATEGORY(lcProtocol, "korva.protocol")
Q_LOGGING_CATEGORY(lcChart, "korva.chart")
Q_LOGGING_CATEGORY(lcRecording, "korva.recording")
Q_LOGGING_CATEGORY(lcSettings, "korva.settings")
Q_LOGGING_CATEGORY(lcLink, "korva.link")
Q_LOGGING_CATEGORY(lcCatalogue, "korva.catalogue")
Q_LOGGING_CATEGORY(lcStatistics, "korva.statistics")
