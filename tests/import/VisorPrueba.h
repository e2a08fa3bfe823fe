#pragma once
// What the viewer and the import make of one file: opened and checked, or refused with a reason
// that names the file.

#include "data/Error.h"
#include "libro/ArchivoLibro.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace peln::prueba {

// A refusal that `motivo` expects (null: none was): its message says `motivo` and names the file.
inline void EsperarRechazo(const ErrorUsuario& e, const char* motivo, const QString& ruta)
{
    ASSERT_NE(motivo, nullptr) << e.texto().toStdString();
    EXPECT_TRUE(e.texto().contains(QString::fromUtf8(motivo))) << e.texto().toStdString();
    EXPECT_TRUE(e.texto().contains(ruta)) << e.texto().toStdString();
}

// The viewer on the file at `ruta`: it opens it and `revisar` checks the book, or, when `motivo`
// is given, it refuses it with that reason.
inline void EsperarVisor(const QString& ruta, const char* motivo, const std::function<void(const Libro&)>& revisar)
{
    try {
        const Libro l = AbrirLibro(ruta);
        EXPECT_EQ(motivo, nullptr) << "el visor lo abrió";
        revisar(l);
    } catch (const ErrorUsuario& e) {
        EsperarRechazo(e, motivo, ruta);
    }
}

} // namespace peln::prueba
