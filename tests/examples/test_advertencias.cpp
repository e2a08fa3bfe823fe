// Reference data missing from the sample network: each removed or emptied row leaves the figures the
// steps state (a cost of 0, a line left out), the run still ends computed, and the run log names the
// table and the key, one warning line each, and ends "con advertencias".

#include "BaseDatosPrueba.h"
#include "RedEjemplo.h"
#include "data/Consulta.h"

#include <gtest/gtest.h>

namespace peln::prueba {
namespace {

using namespace peln::ejemplo;

struct CasoFalta {
    const char* nombre;
    const char* quitar; // run on the built sample, before the load
    const char* advertencia; // part of the warning line
    const char* cifra; // a figure of scenario 1 after the run
    double valor; // its value
};

void PrintTo(const CasoFalta& c, std::ostream* os)
{
    *os << c.nombre;
}

const CasoFalta kFaltas[] = {
    {"red_aerea_sin_items_de_un_calibre", "DELETE FROM RedAereaDet WHERE idRedAerea = 'RAP' AND calibre = 0.6",
        "La red aérea RAP no tiene items para el calibre 0.6 (RedAereaDet)",
        "SELECT COUNT(*) FROM InfoAEREA WHERE idEscenario = 1 AND idRedAerea = 'RAP' AND idCalibreReferencia = 0.6", 0},
    {"red_aerea_desconocida", "DELETE FROM RedAerea WHERE idRedAerea = 'RAM'", "La red aérea RAM no está en RedAerea",
        "SELECT COUNT(*) FROM InfoAEREA WHERE idEscenario = 1 AND idRedAerea = 'RAM'", 0},
    {"caja_sin_equivalencia", "DELETE FROM Equivalencias WHERE TipoElemento = 'S'",
        "El tipo de elemento S no está en Equivalencias",
        "SELECT COUNT(*) FROM infoCAJAS WHERE IdEscenario = 1 AND TipoElementoDest = 'S'", 0},
    {"item_vacio_se_costea_en_cero", "UPDATE Equivalencias SET idEquivalente = NULL WHERE TipoElemento = 'S'",
        "Línea de costo sin item en InfoINSUMOS (origen CAJST, componente 01",
        "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = 1 AND idOrigen = 'CAJST' AND COALESCE(idItem, '') = '' "
        "AND CostoTotal <> 0",
        0},
    {"instalacion_sin_items", "DELETE FROM RedAereaDet WHERE idRedAerea = 'INP'",
        "La instalación INP no tiene items (RedAereaDet)",
        "SELECT COUNT(*) FROM infoABO WHERE idEscenario = 1 AND idItem = 'ACOMETIDA-POSTE'", 0},
    {"nodo_de_interconexion_sin_modulo_troncal", "UPDATE EspecTRONC SET idItem = NULL",
        "no tiene item en EspecTRONC: la línea CXTROIX se costea en 0",
        "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = 1 AND idSubcomponente = '50' AND CostoTotal <> 0", 0},
    {"localidad_sin_factor_z", "UPDATE Ciudades SET z = NULL", "La localidad 73150 no tiene factor z (Ciudades)",
        "SELECT COUNT(*) FROM InfoOTROSOPEX WHERE idEscenario = 1 AND idItem = 'USO-ESPECTRO' AND CostoTotal <> 0", 0},
    {"proveedor_sin_gestion", "DELETE FROM EspecGESTION WHERE idProveedor = 2",
        "El proveedor 2 no tiene items de gestión CX en EspecGESTION",
        "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = 1 AND idComponente = '04' AND SUBSTR(idItem, 1, 3) = "
        "'BS-'",
        0},
    {"gestion_sin_fibra", "DELETE FROM EspecTX WHERE idComponente = '04' AND idSubcomponente = '31'",
        "EspecTX no tiene la fila del componente 04 y subcomponente 31",
        "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = 1 AND idComponente = '04' AND idSubcomponente = '31'", 0},
    {"gestion_sin_canalizacion", "DELETE FROM EspecTX WHERE idComponente = '04' AND idSubcomponente = '30'",
        "EspecTX no tiene filas del componente 04 y subcomponente 30",
        "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = 1 AND idComponente = '04' AND idSubcomponente = '30'", 0},
    {"activo_de_soporte_sin_fila", "DELETE FROM EspecSOPORTE WHERE idSoporte = 'AF-VEH'",
        "EspecSOPORTE no tiene fila para el activo AF-VEH",
        "SELECT COUNT(*) FROM InfoINSUMOS WHERE idEscenario = 1 AND idItem = 'AF-VEH'", 0},
    {"equipo_sin_energia_ni_edificio", "DELETE FROM EspecCentrales WHERE idEquipo = 'BOREAL-S'",
        "El equipo BOREAL-S no está en EspecCentrales",
        "SELECT COUNT(*) FROM InfoCX WHERE IdEscenario = 1 AND idEquipo = 'BOREAL-S' AND iditemEdificio IS NOT NULL",
        0},
    {"sin_rectificadores", "DELETE FROM Rectificadores", "Rectificadores no tiene escala para",
        "SELECT COUNT(*) FROM InfoCX WHERE IdEscenario = 1 AND idItemFUERZA IS NOT NULL", 0},
    {"sin_control", "DELETE FROM EspecCNTRL", "no está en EspecCNTRL",
        "SELECT COUNT(*) FROM InfoCX WHERE IdEscenario = 1 AND idItemSoftware IS NOT NULL", 0},
    {"sin_senalizacion", "DELETE FROM EspecSENAL", "no está en EspecSENAL",
        "SELECT COUNT(*) FROM InfoCX WHERE IdEscenario = 1 AND idItemTerminalesSenalizacion IS NOT NULL", 0},
    {"tamanos_de_empresa_vacios", "DELETE FROM TamanosEmpr", "TamanosEmpr está vacía",
        "SELECT COUNT(*) FROM InfoRED WHERE IdEscenario = 1 AND Tamano = 'GRA'", 1},
    {"subcomponente_fuera_del_catalogo",
        "DELETE FROM Subcomponentes WHERE IdComponente = '05' AND IdSubComponente = '42'",
        "no llegan a InfoCA: el subcomponente 05/42 no está en Subcomponentes",
        "SELECT COUNT(*) FROM InfoCA WHERE IdEscenario = 1 AND idSubcomponente = '42'", 0},
};

class FaltaDeReferencia : public ::testing::TestWithParam<CasoFalta> { };

TEST_P(FaltaDeReferencia, SeAdvierteYQuedanLasCifrasDichas)
{
    const CasoFalta& c = GetParam();
    BaseDatosPrueba bd;
    ConstruirRedEjemplo(bd.con());
    Consulta::Ejecutar(bd.con(), QString::fromUtf8(c.quitar));
    CargarModulos(bd.con(), kProyecto, kEscenario);
    const Calculo r = Calcular(bd.con(), kProyecto, kEscenario);
    ASSERT_TRUE(r.calculado) << r.mensajes.join(u'\n').toStdString();
    QStringList advertencias = r.log.filter(QStringLiteral("Advertencia: "));
    EXPECT_FALSE(advertencias.filter(QString::fromUtf8(c.advertencia)).isEmpty())
        << advertencias.join(u'\n').toStdString();
    // One line per distinct warning, and the count at the end of the run.
    EXPECT_EQ(advertencias.removeDuplicates(), 0);
    EXPECT_FALSE(
        r.log.filter(QStringLiteral("Cálculo terminado con %1 advertencia(s)").arg(advertencias.size())).isEmpty())
        << r.log.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(Consulta::Valor(bd.con(), QString::fromUtf8(c.cifra)).toDouble(), c.valor);
}

INSTANTIATE_TEST_SUITE_P(Casos, FaltaDeReferencia, ::testing::ValuesIn(kFaltas),
    [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
} // namespace peln::prueba
