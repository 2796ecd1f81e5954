#pragma once

// The universal search over chats, users and points by one query text.

#include "domain/entities/search_result.h"

#include <QCoroTask>
#include <QString>

namespace moxil {

class SearchRepository {
public:
    virtual ~SearchRepository() = default;

    // Never fails: a query shorter than two characters, and any failure, give the empty result.
    virtual QCoro::Task<SearchResultDto> search(QString query) = 0;
};

} // namespace moxil
