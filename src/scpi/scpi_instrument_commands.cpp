// INSTrument: a client talks to one meter at a time, METER1 (the first meter) until it selects
// another by name (INST:SEL METER2) or number (INST:NSEL 2). The selection is the client's own;
// the window's shown meter does not change it.
#include "scpi_handlers.h"
#include "scpi_instruments.h"

namespace {
using Outcome = ScpiSession::Outcome;

QByteArray meterName(int index) {
    return "METER" + QByteArray::number(index + 1);
}
} // namespace

Outcome ScpiHandlers::selectByName() const {
    const scpi::Parameter* parameter = oneParameter();
    if (!parameter)
        return {};
    const QByteArray name = parameter->text.toUpper();
    for (int index = 0; index < s.m_instruments.count(); ++index) {
        if (name == meterName(index)) {
            if (index != s.m_selected)
                s.select(index);
            return {};
        }
    }
    return failed(scpi_error::IllegalParameterValue,
                  QStringLiteral("no meter %1; INST:CAT? lists them")
                      .arg(QString::fromLatin1(parameter->text.left(32))));
}

Outcome ScpiHandlers::selectedName() const {
    return noParameters() ? Outcome{meterName(s.m_selected)} : Outcome{};
}

Outcome ScpiHandlers::selectByNumber() const {
    const std::optional<double> number = value(Limits{1, double(s.m_instruments.count()), 1});
    if (!number)
        return {};
    const int index = int(*number) - 1;
    if (double(index + 1) != *number)
        return failed(scpi_error::IllegalParameterValue, QStringLiteral("a whole number"));
    if (index != s.m_selected)
        s.select(index);
    return {};
}

Outcome ScpiHandlers::selectedNumber() const {
    return noParameters() ? Outcome{QByteArray::number(s.m_selected + 1)} : Outcome{};
}

Outcome ScpiHandlers::catalog() const {
    if (!noParameters())
        return {};
    QByteArrayList names;
    for (int index = 0; index < s.m_instruments.count(); ++index)
        names << '"' + meterName(index) + '"';
    return {names.join(',')};
}

Outcome ScpiHandlers::fullCatalog() const {
    if (!noParameters())
        return {};
    QByteArrayList entries;
    for (int index = 0; index < s.m_instruments.count(); ++index)
        entries << '"' + meterName(index) + "\"," + QByteArray::number(index + 1);
    return {entries.join(',')};
}
