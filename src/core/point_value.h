#pragma once
#include <QList>
#include <QPointF>
#include <functional>

// The curve's points in pixels, as the curve painter draws them. Listeners may register, but the
// chart buffers never notify: the curve is redrawn whenever the chart screen rebuilds.
class PointValues {
public:
    QList<QPointF> points;

    void addListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void notifyListeners() const {
        for (const auto& listener : m_listeners)
            listener();
    }

private:
    QList<std::function<void()>> m_listeners;
};
