// "Informe Genérico": which typed names reach SQL.

#include "reports/generico/Generico.h"

#include <gtest/gtest.h>

namespace peln {
namespace {

TEST(Generico, ListaDeTablas)
{
    const auto& lista = TablasGenericas();
    ASSERT_EQ(lista.size(), 126u);
    EXPECT_EQ(lista.front().descripcion, QStringLiteral("AOMIX"));
    EXPECT_EQ(lista.front().tabla, QStringLiteral("AOMIX"));
    EXPECT_TRUE(lista.back().descripcion.isEmpty() && lista.back().tabla.isEmpty());
    EXPECT_EQ(lista[124].tabla, QStringLiteral("TXh1"));
    EXPECT_EQ(lista[33].descripcion, QStringLiteral("Especificaciones Selector ")); // its blank kept
}

TEST(Generico, NombreAceptado)
{
    struct Caso {
        const char* texto;
        const char* aceptado; // null: refused
    };
    const Caso casos[] = {
        {"AOMIX", "AOMIX"}, {"infope", "infope"}, // another case, used as typed
        {"INFOPE", "INFOPE"}, {"", nullptr}, {"InfoPE ", nullptr}, // anything added
        {" InfoPE", nullptr}, {"InfoPE;DROP TABLE Escenarios", nullptr}, {"Escenarios2", nullptr},
        {"Usuarios", nullptr}, // a table of the database that the list does not hold
        {"Info Planta Externa", nullptr}, // a description, not a table
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto r = TablaGenericaAceptada(QString::fromUtf8(c.texto));
        if (c.aceptado)
            EXPECT_EQ(r, QString::fromUtf8(c.aceptado));
        else
            EXPECT_FALSE(r.has_value());
    }
    EXPECT_EQ(SentenciaGenerica(QStringLiteral("infope")), QStringLiteral("Select * from infope"));
}

} // namespace
} // namespace peln
