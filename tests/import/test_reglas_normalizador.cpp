// The row normaliser: each wizard row in, the row as it is posted out (or refused).

#include "FixturaImportacion.h"
#include "RegionalPrograma.h"
#include "data/Regional.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace peln;
using namespace peln::prueba;
using importar::DisposicionFila;
using importar::FilaImportada;
using importar::Normalizador;

namespace {

using Valores = std::map<QString, QString>;
// A file row as mapped: the table's columns and their texts.
using Entrada = std::vector<std::pair<QString, QString>>;

// Keeps the pairs in the order given; that order becomes the column order passed to Disponer.
Entrada Fila(std::initializer_list<std::pair<const char*, const char*>> columnas)
{
    Entrada f;
    for (const auto& [n, v] : columnas)
        f.push_back({QString::fromUtf8(n), QString::fromUtf8(v)});
    return f;
}

// The row through the normaliser, in a load that maps the row's columns; false when it
// is refused. `salida`: the posted row by upper-cased column name.
bool Normalizar(Normalizador& n, const Entrada& entrada, Valores& salida)
{
    // Column names and values are collected in the same order, so position i of the row matches
    // column i.
    QStringList columnas;
    FilaImportada f;
    for (const auto& [c, v] : entrada) {
        columnas << c;
        f.push_back(v);
    }
    const DisposicionFila& d = n.Disponer(columnas);
    // Cleared before a possible refusal, so a refused row leaves salida empty rather than holding
    // the previous row's values.
    salida.clear();
    if (!n.Normalizar(f))
        return false;
    // Bounded by the layout's size, not the input's. Columns the mapping lacks (IdVersion and
    // Loaded for AOMIX, TipoRed for BuclesPrim) appear in the output, so the normalised row must
    // be that long.
    for (std::size_t i = 0; i < d.size(); ++i)
        salida[d.nombre(i).toUpper()] = f[i];
    return true;
}

// One table row of the normaliser cases. Only the columns in esperado are compared; the others may
// hold anything.
struct Caso {
    const char* nombre;
    const char* tabla;
    int adjuntas; // LocalidadesAdjuntas of the preferences
    Entrada entrada;
    bool aceptada;
    Valores esperado; // the columns checked, by upper-cased name
};

class Normaliza : public ::testing::Test {
protected:
    EntornoImportacion e;

    // Version 3 is what the "sellados" cases expect in IDVERSION. The adjacency preference is
    // overwritten per case.
    importar::ContextoCargue contexto(const char* tabla, int adjuntas)
    {
        importar::ContextoCargue c = e.contexto(QString::fromLatin1(tabla), 3);
        c.localidadesAdjuntas = adjuntas;
        return c;
    }
};

TEST_F(Normaliza, CadaReglaDeLaFila)
{
    // Operator 1's locality 05002 is managed as 05001. This only acts in cases with adjuntas 1: in
    // "localidad adjunta" the four-digit 5002 is padded to 05002 and then replaced by 05001.
    // Another operator, or adjuntas 0, leaves it as it is.
    e.sql("INSERT INTO LocalidadesAdjuntas (IdOperador, IdLocalidad, IdLocalidadGestion) VALUES (1, '05002', '05001')");
    // Coordinate cases, as the expected codes show: an invalid X gives -10099, an invalid Y
    // -10098, an over-long X fraction -10199, an over-long Y fraction -10198. When both
    // coordinates are bad, the Y code (checked last) wins; valid coordinates keep the temporary
    // -1.
    const std::vector<Caso> casos = {
        {"fila vacía", "BuclesPrim", 0, Fila({{"IdCentral", ""}, {"Calibre", ""}}), false, {}},
        {"un valor basta", "BuclesPrim", 0, Fila({{"IdCentral", ""}, {"Calibre", "0,4"}}), true,
            {{"CALIBRE", "0,4"}, {"IDCENTRAL", ""}}},
        {"números", "BuclesPrim", 0,
            Fila({{"Calibre", "abc"}, {"Capacidad", "-0,5"}, {"Distancia", " 1,5E2 "}, {"ValorBucle", "0.4"}}), true,
            // What is no number stays as it came, for the posting to refuse the row.
            {{"CALIBRE", "ABC"}, {"CAPACIDAD", "0,5"}, {"DISTANCIA", "150"}, {"VALORBUCLE", "0.4"}}},
        {"número vacío", "BuclesPrim", 0, Fila({{"Calibre", ""}, {"IdCentral", "c"}}), true, {{"CALIBRE", "0"}}},
        {"códigos con blancos", "PEH4", 0, Fila({{"IdCentral", "  c1 "}, {"IdOperador", " 1 "}}), true,
            {{"IDCENTRAL", "C1"}, {"IDOPERADOR", "1"}}},
        {"frecuencias vacías", "InH2", 0, Fila({{"FInferior", ""}, {"FSuperior", "x"}, {"IdOperador", "1"}}), true,
            {{"FINFERIOR", "-1"}, {"FSUPERIOR", "-1"}}},
        {"armarios", "PEH5", 0, Fila({{"CantArmarios", ""}, {"PorCanalizacion", "40"}}), true,
            {{"CANTARMARIOS", "1"}, {"PORCANALIZACION", "40"}}},
        {"armarios cero", "PEH5", 0, Fila({{"CantArmarios", "0"}}), true, {{"CANTARMARIOS", "1"}}},
        {"mayúsculas", "CXH1", 0, Fila({{"IdCentral", "c1ñ"}, {"NombreCentral", "Centro"}}), true,
            {{"IDCENTRAL", "C1Ñ"}, {"NOMBRECENTRAL", "CENTRO"}}},
        {"localidades de cuatro", "TRH1", 0,
            Fila({{"IdLocalidad", "5001"}, {"IdLocalidadDestino", "5002"}, {"IdLocalidadOrigen", "5001"}}), true,
            {{"IDLOCALIDAD", "05001"}, {"IDLOCALIDADDESTINO", "05002"}, {"IDLOCALIDADORIGEN", "05001"}}},
        {"localidad de cinco", "TRH1", 0, Fila({{"IdLocalidad", "05001"}, {"IdLocalidadDestino", "123"}}), true,
            {{"IDLOCALIDAD", "05001"}, {"IDLOCALIDADDESTINO", "123"}}},
        {"coordenadas válidas", "CXH1", 0,
            Fila({{"CodCentral", ""}, {"CoordX", "6:15:00,123"}, {"CoordY", "-75°30'12\""}}), true,
            {{"CODCENTRAL", "-1"}}},
        {"coordenada X con guiones", "CXH1", 0,
            Fila({{"CodCentral", ""}, {"CoordX", "6-15-00"}, {"CoordY", "75:30:00"}}), true,
            {{"CODCENTRAL", "-10099"}}},
        {"coordenada X larga, código después", "CXH1", 0, Fila({{"CoordX", "6:15:00,1234567890"}, {"CodCentral", "5"}}),
            true, {{"CODCENTRAL", "-10199"}}},
        {"coordenada Y inválida", "CXH1", 0, Fila({{"CoordX", "6:15:00"}, {"CoordY", "75:61:00"}}), true,
            {{"CODCENTRAL", "-10098"}}},
        {"coordenada Y larga", "CXH1", 0, Fila({{"CoordY", "75:30:00,12345678"}}), true, {{"CODCENTRAL", "-10198"}}},
        {"ambas inválidas: decide la última", "CXH1", 0, Fila({{"CoordX", "x"}, {"CoordY", "y"}}), true,
            {{"CODCENTRAL", "-10098"}}},
        {"servicio vacío", "TRH1", 0, Fila({{"Servicio", ""}, {"IdCentralOrigen", "a"}}), true,
            {{"SERVICIO", "TPBCL"}}},
        {"ruta I sin destino", "TRH2", 0, Fila({{"TipoRuta", "i"}, {"IdCentralDestino", ""}}), true,
            {{"TIPORUTA", "I"}, {"IDCENTRALDESTINO", "X"}}},
        {"ruta I sin columna de destino", "TRH2", 0, Fila({{"TipoRuta", "I"}}), true, {{"IDCENTRALDESTINO", "X"}}},
        {"ruta T sin destino", "TRH2", 0, Fila({{"TipoRuta", "T"}, {"IdCentralDestino", ""}}), true,
            {{"IDCENTRALDESTINO", ""}}},
        {"red primaria", "BuclesPrim", 0, Fila({{"TipoRed", "s"}, {"IdCentral", "c"}}), true, {{"TIPORED", "P"}}},
        {"red primaria sin la columna", "BuclesPrim", 0, Fila({{"IdCentral", "c"}}), true, {{"TIPORED", "P"}}},
        {"otra tabla no toca TipoRed", "BuclesDir", 0, Fila({{"TipoRed", "s"}}), true, {{"TIPORED", "S"}}},
        {"versión y cargue sellados", "PEH4", 0, Fila({{"IdVersion", "9"}, {"Loaded", "0"}, {"IdCentral", "c"}}), true,
            {{"IDVERSION", "3"}, {"LOADED", "1"}, {"CODCENTRAL", "-1"}}},
        {"sellados aunque no estén en el mapeo", "AOMIX", 0, Fila({{"MOCXIX", "5"}}), true,
            {{"IDVERSION", "3"}, {"LOADED", "1"}}},
        {"códigos temporales", "TXH1", 0, Fila({{"IdCentral", "a"}}), true,
            {{"CODCENTRAL", "-1"}, {"CODCENTRALSUPERIOR", "-1"}}},
        {"localidad adjunta", "TRH1", 1,
            Fila({{"IdOperador", "1"}, {"IdLocalidad", "5002"}, {"IdLocalidadDestino", "11001"},
                {"IdLocalidadOrigen", "05002"}}),
            true, {{"IDLOCALIDAD", "05001"}, {"IDLOCALIDADDESTINO", "05001"}, {"IDLOCALIDADORIGEN", "05001"}}},
        {"localidad no adjunta", "TRH1", 1, Fila({{"IdOperador", "1"}, {"IdLocalidad", "11001"}}), true,
            {{"IDLOCALIDAD", "11001"}}},
        {"adjunta de otro operador", "CXH1", 1, Fila({{"IdOperador", "2"}, {"IdLocalidad", "05002"}}), true,
            {{"IDLOCALIDAD", "05002"}}},
        {"sin localidades adjuntas", "CXH1", 0, Fila({{"IdOperador", "1"}, {"IdLocalidad", "05002"}}), true,
            {{"IDLOCALIDAD", "05002"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new normaliser per case restarts the temporary codes, which is why each case expects
        // its first code to be -1.
        Normalizador n(e.con(), contexto(c.tabla, c.adjuntas));
        Valores s;
        // ASSERT stops the case here, so a wrong verdict never leads to reading an output that was
        // cleared.
        ASSERT_EQ(Normalizar(n, c.entrada, s), c.aceptada);
        if (!c.aceptada)
            continue;
        for (const auto& [col, v] : c.esperado) {
            // Checked first because s.at would throw on a missing column.
            ASSERT_TRUE(s.count(col)) << col.toStdString();
            EXPECT_EQ(s.at(col), v) << col.toStdString();
        }
    }
}

TEST_F(Normaliza, UnaPreferenciaNulaSustituyeLaLocalidad)
{
    e.sql("INSERT INTO LocalidadesAdjuntas (IdOperador, IdLocalidad, IdLocalidadGestion) VALUES (1, '05002', '05001')");
    importar::ContextoCargue c = contexto("GH1", 0);
    // A null preference behaves like adjacency switched on: 05002 of operator 1 still becomes
    // 05001.
    c.localidadesAdjuntas = QVariant();
    Normalizador n(e.con(), c);
    Valores s;
    ASSERT_TRUE(Normalizar(n, Fila({{"IdOperador", "1"}, {"IdLocalidad", "05002"}}), s));
    EXPECT_EQ(s.at("IDLOCALIDAD"), "05001");
}

TEST_F(Normaliza, LosCodigosTemporalesSiguenLasFilasYSaltanLosDeError)
{
    Normalizador n(e.con(), contexto("CXH1", 0));
    QStringList primeros;
    Valores s;
    // Each of the three rows takes the next code: -1, -2, -3.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Normalizar(n, Fila({{"IdCentral", "c"}, {"CodCentral", ""}}), s));
        primeros << s.at("CODCENTRAL");
    }
    EXPECT_EQ(primeros, QStringList({"-1", "-2", "-3"}));
    // An empty row also takes its number.
    EXPECT_FALSE(Normalizar(n, Fila({{"IdCentral", ""}}), s));
    EXPECT_EQ(n.CodigoTemporal(), -4);
    // Rows 5 to 10097 take codes -5 through -10097, one each.
    for (int i = 5; i <= 10097; ++i)
        Normalizar(n, Fila({{"IdCentral", "c"}}), s);
    EXPECT_EQ(n.CodigoTemporal(), -10097);
    // -10098 and -10099 are the coordinate error codes of a valid exchange.
    ASSERT_TRUE(Normalizar(n, Fila({{"IdCentral", "c"}, {"CoordX", "6:15:00"}, {"CoordY", "75:30:00"}}), s));
    EXPECT_EQ(s.at("CODCENTRAL"), "-10100");
    EXPECT_EQ(n.CodigoTemporalSuperior(), -10100);
}

// The number test follows the program's regional setting, not the machine's.
TEST_F(Normaliza, LosNumerosSiguenElAjusteRegional)
{
    // Declared outside the block so the output outlives the normaliser and the regional change.
    // The expectations after the block read "," as the decimal again, so the '.' setting holds
    // only inside it.
    Valores s;
    {
        prueba::RegionalPrograma programa;
        Regional punto = Regional::Actual();
        punto.decimal = u'.';
        Regional::Establecer(punto);
        Normalizador n(e.con(), contexto("BuclesPrim", 0));
        // Under a '.' decimal, "0.4" is a number and kept as written, while "0,5" is not one and
        // stays unchanged for the posting to refuse.
        Normalizar(n, Fila({{"Calibre", "0.4"}, {"Capacidad", "0,5"}}), s);
    }
    EXPECT_EQ(s.at("CALIBRE"), "0.4");
    EXPECT_EQ(s.at("CAPACIDAD"), "0,5"); // no number with "." (the posting refuses it)
    bool ok = false;
    EXPECT_DOUBLE_EQ(importar::LeerNumero(QStringLiteral("0,4"), &ok), 0.4);
    EXPECT_TRUE(ok);
    // Written with the regional ',' and no thousands grouping.
    EXPECT_EQ(importar::EscribirNumero(1234.5), "1234,5");
}

// Numbers already written as the normaliser writes them are left untouched; the
// shortcut must never take a text that reading and writing would change.
TEST(NumeroCanonico, SoloLosTextosQueLeerYEscribirDejanIgual)
{
    struct Caso {
        const char* texto;
        bool canonico;
    };
    // As the cases show: "0,0001" is taken but "0,00001" is not, and 15 digits pass where 16 do
    // not. A sign, a blank, an exponent, a leading zero ("007"), a trailing fraction zero
    // ("0,50"), a bare comma or a '.' decimal are all refused.
    const Caso casos[] = {{"0", true}, {"7", true}, {"2399", true}, {"0,5", true}, {"12,25", true}, {"0,0001", true},
        {"123456789012345", true}, {"1234567890,12345", true}, {"0,00001", false}, {"007", false}, {"00", false},
        {"0,50", false}, {"0,0", false}, {"1234567890123456", false}, {"1,234567890123456", false}, {"-1", false},
        {" 1", false}, {"1 ", false}, {"1e5", false}, {"1E5", false}, {",5", false}, {"5,", false}, {"1,2,3", false},
        {"0.5", false}, {"", false}, {"1000000000000000", false}};
    for (const Caso& c : casos) {
        const QString t = QString::fromLatin1(c.texto);
        EXPECT_EQ(importar::NumeroCanonico(t, u','), c.canonico) << c.texto;
        // Only accepted texts are read back, each of which must be written back to exactly the
        // same text.
        if (c.canonico) {
            bool ok = false;
            const double x = importar::LeerNumero(t, &ok);
            EXPECT_TRUE(ok) << c.texto;
            EXPECT_EQ(importar::EscribirNumero(std::fabs(x)), t) << c.texto;
        }
    }
    // A sweep: whatever the shortcut takes, reading and writing give back.
    for (int i = 0; i < 20000; ++i)
        for (const QString& t : {QString::number(i), QStringLiteral("%1,%2").arg(i / 100).arg(i % 100),
                 QStringLiteral("0,%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("%1,0%2").arg(i).arg(i % 7)})
            if (importar::NumeroCanonico(t, u',')) {
                bool ok = false;
                const double x = importar::LeerNumero(t, &ok);
                ASSERT_TRUE(ok) << qPrintable(t);
                // ASSERT ends the sweep at the first mismatch instead of reporting up to 80,000
                // failures.
                ASSERT_EQ(importar::EscribirNumero(std::fabs(x)), t);
            }
}

} // namespace
