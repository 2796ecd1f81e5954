#pragma once

// The cache's own failure: an SQLite call that did not succeed, with SQLite's result code and text.

#include "core/utils/errors.h"

namespace moxil {

class DatabaseError : public MoxilError {
public:
    DatabaseError(const QString &message, int resultCode) : MoxilError(message), m_resultCode(resultCode) {}
    // SQLite's extended result code (SQLITE_NOTADB, SQLITE_CONSTRAINT_NOTNULL, ...).
    int resultCode() const { return m_resultCode; }

private:
    int m_resultCode;
};

} // namespace moxil
