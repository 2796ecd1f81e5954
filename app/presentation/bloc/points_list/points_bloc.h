#pragma once

// The state holder of the points list: loads one chat's points. Each LoadPointsEvent passes through
// PointsLoading; of overlapping loads the last one started decides. The other point events are declared for
// completeness and change nothing.

#include "domain/entities/point.h"
#include "presentation/bloc/bloc.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <variant>

namespace moxil {

class PointsUsecase;

struct PointsInitial { };
struct PointsLoading { };
struct PointsLoaded {
    QList<Point> points;
};
struct PointsProcessing { };
struct PointsError {
    QString message;
};
using PointsState = std::variant<PointsInitial, PointsLoading, PointsLoaded, PointsProcessing, PointsError>;

struct LoadPointsEvent {
    QString chatId;
};
// Declared events nothing sends yet.
struct LoadPointDetailsEvent {
    QString pointId;
};
struct CreatePointsEvent { };
struct UpdatePointsEvent { };
struct DeletePointsEvent {
    QString pointId;
};
struct LoadPointEventsListEvent {
    QString pointId;
};
struct JoinPointsEventEvent {
    QString eventId;
};

class PointsBloc : public Bloc<PointsState> {
    Q_OBJECT

public:
    using Event = std::variant<LoadPointsEvent, LoadPointDetailsEvent, CreatePointsEvent, UpdatePointsEvent,
        DeletePointsEvent, LoadPointEventsListEvent, JoinPointsEventEvent>;

    explicit PointsBloc(std::shared_ptr<PointsUsecase> usecase, QObject *parent = nullptr);
    ~PointsBloc() override;

    void add(Event event);

private:
    QCoro::Task<void> _onLoadPoints(LoadPointsEvent event);

    std::shared_ptr<PointsUsecase> m_usecase;
    std::uint64_t m_generation = 0;
};

} // namespace moxil
