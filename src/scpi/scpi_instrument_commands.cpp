// INSTrument: a client talks to one meter (or derived channel) at a time, METER1 (the first
// meter) until it selects another by name (INST:SEL METER2, INST:SEL CHAN1) or number
// (INST:NSEL 2). The selection is the client's own; the window's shown meter does not change it.
#include "scpi_handlers.h"
#include "scpi_instruments.h"

namespace {
using Outcome = ScpiSession::Outcome;
} // namespace

int ScpiHandlers::selectedIndex() const {
    return s.m_instruments.indexOf(s.current()).value_or(0);
}

Outcome ScpiHandlers::selectByName() const {
    const scpi::Parameter* parameter = oneParameter();
    if (!parameter)
        return {};
    const QByteArray name = parameter->text.toUpper();
    for (int index = 0; index < s.m_instruments.count(); ++index) {
        if (name == s.m_instruments.name(index)) {
            if (&s.m_instruments.at(index) != &s.current())
                s.select(s.m_instruments.at(index));
            return {};
        }
    }
    return failed(scpi_error::IllegalParameterValue,
                  QStringLiteral("no meter %1; INST:CAT? lists them")
                      .arg(QString::fromLatin1(parameter->text.left(32))));
}

Outcome ScpiHandlers::selectedName() const {
    return noParameters() ? Outcome{s.m_instruments.name(selectedIndex())} : Outcome{};
}

Outcome ScpiHandlers::selectByNumber() const {
    const std::optional<double> number = value(Limits{1, double(s.m_instruments.count()), 1});
    if (!number)
        return {};
    const int index = int(*number) - 1;
    if (double(index + 1) != *number)
        return failed(scpi_error::IllegalParameterValue, QStringLiteral("a whole number"));
    if (&s.m_instruments.at(index) != &s.current())
        s.select(s.m_instruments.at(index));
    return {};
}

Outcome ScpiHandlers::selectedNumber() const {
    return noParameters() ? Outcome{QByteArray::number(selectedIndex() + 1)} : Outcome{};
}

Outcome ScpiHandlers::catalog() const {
    if (!noParameters())
        return {};
    QByteArrayList names;
    for (int index = 0; index < s.m_instruments.count(); ++index)
        names << '"' + s.m_instruments.name(index) + '"';
    return {names.join(',')};
}

Outcome ScpiHandlers::fullCatalog() const {
    if (!noParameters())
        return {};
    QByteArrayList entries;
    for (int index = 0; index < s.m_instruments.count(); ++index)
        entries << '"' + s.m_instruments.name(index) + "\"," + QByteArray::number(index + 1);
    return {entries.join(',')};
}
