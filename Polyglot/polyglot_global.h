/*
 * Exports Polyglot's symbols while the library is built and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(POLYGLOT_LIBRARY)
#define POLYGLOT_EXPORT Q_DECL_EXPORT
#else
#define POLYGLOT_EXPORT Q_DECL_IMPORT
#endif
