#include "reports/listas/CostoLinea.h"

#include "data/Campo.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Interaccion.h"
#include "data/Modulo.h"
#include "data/Regional.h"
#include "data/Transaccion.h"
#include "reports/listas/ReportesLista.h"
#include "reports/motor/Formatear.h"
#include "reports/motor/Maquetador.h"

namespace peln {

using informe::Alineacion;
using informe::Banda;
using informe::Elemento;

namespace {

// Every statement takes the scenario key :IdVersion, :IdProyecto, :IdEscenario.
// The names of the look-ups are left joins, so a line never drops out of the listing
// while it still counts in the totals.
const char* const SqlInfoCA
    = "SELECT p.Nombre AS NombreProyecto, a.IdProyecto, e.Nombre AS NombreEscenario, a.IdEscenario,"
      " v.Nombre AS NombreVersion, v.VigenciaDesde, v.VigenciaHasta, a.IdVersion, a.IdOperador, o.Nombre,"
      " a.IdLocalidad, c.NombreCiudad, a.idComponente AS IdComponente, co.Nombre AS NombreComponente,"
      " a.idSubcomponente AS IdSubcomponente, s.Nombre AS NombreSubComponente,"
      " a.idLineaInsumo AS IdLineaInsumo, l.Descripcion AS NombreLinea, SUM(a.CostoTotal) AS CostoTotal1,"
      " SUM(a.PagoAnual) AS PagoAnual1, SUM(a.CostoPorLinea) AS CostoPorLinea1,"
      " a.EsSensibleAlTrafico AS Essensiblealtrafico\n"
      "FROM InfoCA a\n"
      " LEFT JOIN Proyectos p ON p.IdProyecto = a.IdProyecto\n"
      " LEFT JOIN Escenarios e ON e.IdProyecto = a.IdProyecto AND e.IdEscenario = a.IdEscenario\n"
      " LEFT JOIN Versiones v ON v.IdVersion = a.IdVersion\n"
      " LEFT JOIN Operadores o ON o.IdOperador = a.IdOperador\n"
      " LEFT JOIN Ciudades c ON c.CodCiudad = a.IdLocalidad\n"
      " LEFT JOIN Componentes co ON co.IdComponente = a.idComponente\n"
      " LEFT JOIN Subcomponentes s ON s.IdComponente = a.idComponente AND s.IdSubComponente = a.idSubcomponente\n"
      " LEFT JOIN LineasInsumos l ON l.IdLineaInsumo = a.idLineaInsumo\n"
      "WHERE a.IdVersion = :IdVersion AND a.IdProyecto = :IdProyecto AND a.IdEscenario = :IdEscenario\n"
      "GROUP BY p.Nombre, a.IdProyecto, e.Nombre, a.IdEscenario, v.Nombre, v.VigenciaDesde, v.VigenciaHasta,"
      " a.IdVersion, a.IdOperador, o.Nombre, a.IdLocalidad, c.NombreCiudad, a.idComponente, co.Nombre,"
      " a.idSubcomponente, s.Nombre, a.idLineaInsumo, l.Descripcion, a.EsSensibleAlTrafico\n"
      "ORDER BY a.idComponente, a.idSubcomponente, a.idLineaInsumo, a.EsSensibleAlTrafico, a.IdOperador,"
      " a.IdLocalidad";

const char* const SqlInfoOpex = "SELECT o.*, c.Descripcion\n"
                                "FROM InfoOPEX o LEFT JOIN Cuentas c ON c.Codigo = o.Codigo\n"
                                "WHERE o.IdVersion = :IdVersion AND o.IdProyecto = :IdProyecto"
                                " AND o.IdEscenario = :IdEscenario AND o.ValorAnual <> 0\n"
                                "ORDER BY o.Codigo, o.IdOperador, o.IdLocalidad";

const char* const SqlTotalCapex
    = "SELECT IdOperador, IdVersion, IdProyecto, IdEscenario, IdLocalidad, SUM(PagoAnual) AS PagoAnual1,"
      " SUM(CostoPorLinea) AS CostoPorLinea1\n"
      "FROM InfoCA\n"
      "WHERE IdVersion = :IdVersion AND IdProyecto = :IdProyecto AND IdEscenario = :IdEscenario\n"
      "GROUP BY IdOperador, IdVersion, IdProyecto, IdEscenario, IdLocalidad\n"
      "ORDER BY IdOperador, IdLocalidad";

const char* const SqlTotalOpex
    = "SELECT IdOperador, IdVersion, IdProyecto, IdEscenario, IdLocalidad, SUM(ValorAnual) AS PagoAnual,"
      " SUM(CostoPorLinea) AS CostoPorLinea1\n"
      "FROM InfoOPEX\n"
      "WHERE IdVersion = :IdVersion AND IdProyecto = :IdProyecto AND IdEscenario = :IdEscenario\n"
      "GROUP BY IdOperador, IdVersion, IdProyecto, IdEscenario, IdLocalidad\n"
      "ORDER BY IdOperador, IdLocalidad";

const char* const SqlTraficoTotal
    = "SELECT SUM(CantTrafico) AS CantTrafico FROM Trafico\n"
      "WHERE IdVersion = :IdVersion AND IdProyecto = :IdProyecto AND IdEscenario = :IdEscenario"
      " AND IdCentralOrigen >= IdCentralDestino";

const char* const SqlEncabezado
    = "SELECT p.Nombre AS NombreProyecto, e.Nombre AS NombreEscenario, o.Nombre AS NombreOperador, e.IdLocalidad,"
      " v.Nombre AS NombreVersion, v.VigenciaDesde, v.VigenciaHasta\n"
      "FROM Escenarios e\n"
      " LEFT JOIN Proyectos p ON p.IdProyecto = e.IdProyecto\n"
      " LEFT JOIN Operadores o ON o.IdOperador = e.IdOperador\n"
      " LEFT JOIN Versiones v ON v.IdVersion = :IdVersion\n"
      "WHERE e.IdProyecto = :IdProyecto AND e.IdEscenario = :IdEscenario";

// Annual minutes per unit of CantTrafico, as the model states it: 60 × 10 × 24 × 12.
constexpr double MinutosAnuales = 60.0 * 10 * 24 * 12;

const QString Dinero = QStringLiteral("#,##0.00");

void Abrir(Consulta& q, const char* sql, const CostoLinea::Clave& k)
{
    q.Clear();
    q.Add(QString::fromUtf8(sql));
    q.Bind(QStringLiteral("IdVersion"), k.IdVersion);
    q.Bind(QStringLiteral("IdProyecto"), k.IdProyecto);
    q.Bind(QStringLiteral("IdEscenario"), k.IdEscenario);
    q.Open();
}

informe::TablaFilas Leer(Conexion& con, const char* sql, const CostoLinea::Clave& k)
{
    Consulta q(con);
    Abrir(q, sql, k);
    informe::FilasConsulta filas(q);
    informe::TablaFilas t(filas.Columnas());
    std::vector<QVariant> fila;
    while (filas.Siguiente(fila))
        t.Agregar(fila);
    return t;
}

// Sums of two money columns over every row (one row per operator and locality of the scenario).
std::pair<Currency, Currency> Totales(Conexion& con, const char* sql, const CostoLinea::Clave& k, const char* pago)
{
    Consulta q(con);
    Abrir(q, sql, k);
    Currency a, b;
    while (q.Next()) {
        a += Currency::FromVariant(q.Value(QString::fromLatin1(pago)));
        b += Currency::FromVariant(q.Value(QStringLiteral("CostoPorLinea1")));
    }
    return {a, b};
}

QString Texto(const QVariant& v)
{
    return valores::ComoTexto(v);
}

QString Dia(const QVariant& v)
{
    const QDate d = valores::ComoFecha(v);
    return d.isValid() ? TextoFecha(d) : Texto(v);
}

Elemento Variable(const char* nombre, QRectF r, const QString& formato = QString())
{
    return Elemento::Variable(QString::fromLatin1(nombre), r, formato, Alineacion::Izquierda);
}

Elemento Monto(const QString& campo, double x, double ancho, bool esSuma)
{
    const QRectF r{x, 0, ancho, 5};
    return esSuma ? Elemento::Suma(campo, r, Dinero) : Elemento::Campo(campo, r, Dinero, Alineacion::Derecha);
}

// Three amounts in the columns of investment, annual payment and cost per line.
void Montos(Banda& b, const QStringList& nombres, bool esSuma, double y = 0)
{
    const double x[] = {70, 105, 140};
    const double ancho[] = {35, 35, 30};
    for (int i = 0; i < 3; ++i) {
        Elemento e = Monto(nombres[i], x[i], ancho[i], esSuma);
        e.rect.moveTop(y);
        b.Agregar(e);
    }
}

} // namespace

double CostoLinea::TraficoAnual() const
{
    return CantTrafico * MinutosAnuales;
}

double CostoLinea::CostoPorMinuto() const
{
    const double trafico = TraficoAnual();
    return trafico == 0 ? 0.0 : TotalAnualidad().toDouble() / trafico;
}

QString MensajeEscenarioNoCalculado(const QVariant& idEscenario)
{
    return QStringLiteral("El Escenario ") + Texto(idEscenario) + QStringLiteral(" No ha sido Calculado");
}

bool EscenarioCalculado(Conexion& con, int IdProyecto, int IdEscenario)
{
    const QVariant estado = Consulta::Valor(con,
        QStringLiteral("SELECT Estado FROM Escenarios WHERE IdProyecto = :IdProyecto AND IdEscenario = :IdEscenario"),
        {{QStringLiteral("IdProyecto"), IdProyecto}, {QStringLiteral("IdEscenario"), IdEscenario}});
    return valores::ComoLogico(estado);
}

CostoLinea LeerCostoLinea(Conexion& con, const CostoLinea::Clave& clave)
{
    // One state of the database: a run or a distribution that commits meanwhile shows in all of what
    // is read here or in none. The read ends with the function.
    const Transaccion lectura(con, ModoTransaccion::Lectura);
    CostoLinea c;
    c.clave = clave;
    c.capex = Leer(con, SqlInfoCA, clave);
    c.opex = Leer(con, SqlInfoOpex, clave);
    std::tie(c.pagoAnualCapex, c.costoPorLineaCapex) = Totales(con, SqlTotalCapex, clave, "PagoAnual1");
    std::tie(c.pagoAnualOpex, c.costoPorLineaOpex) = Totales(con, SqlTotalOpex, clave, "PagoAnual");
    {
        Consulta q(con);
        Abrir(q, SqlTraficoTotal, clave);
        c.CantTrafico = q.Next() ? NuloACero(q.Value(0)) : 0.0;
    }
    Consulta q(con);
    Abrir(q, SqlEncabezado, clave);
    if (q.Next()) {
        const QSqlRecord r = q.Record();
        for (int i = 0; i < r.count(); ++i)
            c.encabezado.insert(r.fieldName(i).toLower(), q.Value(i));
    }
    return c;
}

informe::DefinicionReporte DefinicionCostoLinea(const CostoLinea& datos)
{
    informe::DefinicionReporte d;
    d.titulo = QStringLiteral("Costo Linea");
    d.archivoExportacion = QStringLiteral("CostoLinea.xls");
    d.formatoExportacion = QStringLiteral("xls");

    const auto enc
        = [&datos](const char* campo) { return datos.encabezado.value(QString::fromLatin1(campo).toLower()); };
    d.variables = {{QStringLiteral("TotalAnualidad"), datos.TotalAnualidad().toDouble()},
        {QStringLiteral("TotalCostoPorLinea"), datos.TotalCostoPorLinea().toDouble()},
        {QStringLiteral("CantTrafico"), datos.CantTrafico}, {QStringLiteral("TraficoAnual"), datos.TraficoAnual()},
        {QStringLiteral("CostoPorMinuto"), datos.CostoPorMinuto()},
        {QStringLiteral("Proyecto"), QStringLiteral("Proyecto:") + Texto(enc("NombreProyecto"))},
        {QStringLiteral("Escenario"), QStringLiteral("Escenario:") + Texto(enc("NombreEscenario"))},
        {QStringLiteral("Operador"), QStringLiteral("Operador:") + Texto(enc("NombreOperador"))},
        {QStringLiteral("IdProyecto"), QStringLiteral("(IdProyecto:%1)").arg(datos.clave.IdProyecto)},
        {QStringLiteral("IdEscenario"), QStringLiteral("(IdEscenario:%1)").arg(datos.clave.IdEscenario)},
        {QStringLiteral("IdLocalidad"), QStringLiteral("(IdLocalidad:") + Texto(enc("IdLocalidad")) + u')'},
        {QStringLiteral("Version"), QStringLiteral("Version:") + Texto(enc("NombreVersion"))},
        {QStringLiteral("IdVersion"), QStringLiteral("(IdVersion:%1)").arg(datos.clave.IdVersion)},
        {QStringLiteral("Vigencia"),
            QStringLiteral("Vigencia: ") + Dia(enc("VigenciaDesde")) + u'-' + Dia(enc("VigenciaHasta"))}};

    Banda& cab = d.encabezadoPagina;
    cab = Banda(40);
    cab.Agregar(Elemento::Texto(QStringLiteral("MODELO DARV V2.0"), {0, 0, 100, 6}).Negrita().Puntos(12));
    cab.Agregar(Elemento::Fecha({150, 0, 40, 6}));
    cab.Agregar(Elemento::Texto(QStringLiteral("Costo de Red"), {0, 6, 100, 6}).Negrita().Puntos(11));
    cab.Agregar(Elemento::Texto(QStringLiteral("Gerencial"), {150, 6, 40, 6}, Alineacion::Derecha).Negrita());
    const char* izquierda[] = {"Proyecto", "Escenario", "Operador", "Version", "Vigencia"};
    const char* derecha[] = {"IdProyecto", "IdEscenario", "IdLocalidad", "IdVersion", nullptr};
    for (int i = 0; i < 5; ++i) {
        const double y = 13 + 5 * i;
        cab.Agregar(Variable(izquierda[i], {0, y, 120, 5}));
        if (derecha[i])
            cab.Agregar(Variable(derecha[i], {120, y, 70, 5}));
    }
    cab.Agregar(Elemento::Linea({0, 39, 190, 0}));

    d.piePagina = Banda(8);
    d.piePagina.Agregar(Elemento::Texto(QStringLiteral("Listado general Costos de Red"), {0, 2, 120, 5}));
    d.piePagina.Agregar(Elemento::Pagina({120, 2, 70, 5}));

    // Capital lines: component, subcomponent, one line per input line.
    informe::Seccion& capex = d.Principal();
    informe::Grupo componente;
    componente.campo = QStringLiteral("IdComponente");
    componente.esquema = QStringLiteral("NombreComponente");
    componente.encabezado = Banda(7);
    componente.encabezado.Agregar(Elemento::Texto(QStringLiteral("Componente"), {0, 1, 25, 5}).Negrita());
    componente.encabezado.Agregar(
        Elemento::Campo(QStringLiteral("NombreComponente"), {25, 1, 120, 5}).Negrita().Puntos(9));
    componente.pie = Banda(13);
    componente.pie.Agregar(Elemento::Calculado(
        [](const informe::Contexto& c) -> QVariant {
            return QStringLiteral("Total Componente ") + Texto(c.Campo(QStringLiteral("NombreComponente")));
        },
        {0, 0, 70, 5})
                               .Negrita());
    Montos(componente.pie,
        {QStringLiteral("TotalComponente"), QStringLiteral("TotalAnualidadComponente"),
            QStringLiteral("TotalCargoBasicoLineaComponente")},
        true);
    componente.pie.Agregar(Elemento::Texto(QStringLiteral("Total Acumulado"), {0, 6, 70, 5}).Negrita());
    Montos(componente.pie,
        {QStringLiteral("TotalTotalComponente"), QStringLiteral("TotalTotalAnualidad"),
            QStringLiteral("TotalCargoBasicoTotalTotal")},
        true, 6);
    capex.grupos.push_back(componente);

    informe::Grupo sub;
    sub.campo = QStringLiteral("IdSubcomponente");
    sub.esquema = QStringLiteral("NombreSubComponente");
    sub.encabezado = Banda(13); // the last title takes two lines
    sub.encabezado.Agregar(Elemento::Texto(QStringLiteral("Sub Componente"), {5, 0, 30, 5}).Negrita());
    sub.encabezado.Agregar(Elemento::Campo(QStringLiteral("NombreSubComponente"), {35, 0, 120, 5}).Negrita());
    sub.encabezado.Agregar(Elemento::Texto(QStringLiteral("Elemento"), {10, 6, 60, 5}).Negrita());
    sub.encabezado.Agregar(Elemento::Texto(QStringLiteral("Inversión"), {70, 6, 35, 5}, Alineacion::Derecha).Negrita());
    sub.encabezado.Agregar(
        Elemento::Texto(QStringLiteral("Anualidad"), {105, 6, 35, 5}, Alineacion::Derecha).Negrita());
    sub.encabezado.Agregar(
        Elemento::Texto(QStringLiteral("Costo por Linea"), {140, 6, 30, 5}, Alineacion::Derecha).Negrita());
    sub.encabezado.Agregar(
        Elemento::Texto(QStringLiteral("Sensible\nTráfico"), {170, 6, 20, 7}, Alineacion::Centro).Negrita());
    sub.pie = Banda(6);
    sub.pie.Agregar(Elemento::Texto(QStringLiteral("Total Sub Componente"), {10, 0, 60, 5}).Negrita());
    Montos(sub.pie,
        {QStringLiteral("TotalSubComponente"), QStringLiteral("TotalAnualidadSubComponente"),
            QStringLiteral("TotalCargoBasicoLineaSubComponente")},
        true);
    capex.grupos.push_back(sub);

    capex.detalle = Banda(5);
    capex.detalle.Agregar(Elemento::Campo(QStringLiteral("NombreLinea"), {10, 0, 60, 5}));
    Montos(capex.detalle,
        {QStringLiteral("CostoTotal1"), QStringLiteral("PagoAnual1"), QStringLiteral("CostoPorLinea1")}, false);
    capex.detalle.Agregar(
        Elemento::Campo(QStringLiteral("Essensiblealtrafico"), {170, 0, 20, 5}, QString(), Alineacion::Centro));

    const QString porSub = QStringLiteral("IdSubcomponente");
    const QString porComp = QStringLiteral("IdComponente");
    const QStringList columnas
        = {QStringLiteral("CostoTotal1"), QStringLiteral("PagoAnual1"), QStringLiteral("CostoPorLinea1")};
    const QStringList sumasSub = {QStringLiteral("TotalSubComponente"), QStringLiteral("TotalAnualidadSubComponente"),
        QStringLiteral("TotalCargoBasicoLineaSubComponente")};
    const QStringList sumasComp = {QStringLiteral("TotalComponente"), QStringLiteral("TotalAnualidadComponente"),
        QStringLiteral("TotalCargoBasicoLineaComponente")};
    const QStringList sumasTotal = {QStringLiteral("TotalTotalComponente"), QStringLiteral("TotalTotalAnualidad"),
        QStringLiteral("TotalCargoBasicoTotalTotal")};
    for (int i = 0; i < 3; ++i) {
        capex.sumas.push_back({sumasSub[i], columnas[i], {}, porSub});
        capex.sumas.push_back({sumasComp[i], columnas[i], {}, porComp});
        capex.sumas.push_back({sumasTotal[i], columnas[i], {}, {}});
    }

    // Operating accounts.
    informe::Seccion opex;
    opex.fuente = QStringLiteral("qryInfoOpex");
    opex.encabezado = Banda(12);
    opex.encabezado.Agregar(Elemento::Texto(QStringLiteral("OPEX"), {0, 1, 40, 5}).Negrita().Puntos(9));
    opex.encabezado.Agregar(Elemento::Texto(QStringLiteral("Cuenta"), {10, 6, 60, 5}).Negrita());
    opex.detalle = Banda(5);
    opex.detalle.Agregar(Elemento::Campo(QStringLiteral("Descripcion"), {10, 0, 95, 5}));
    opex.detalle.Agregar(Elemento::Campo(QStringLiteral("ValorAnual"), {105, 0, 35, 5}, Dinero, Alineacion::Derecha));
    opex.detalle.Agregar(
        Elemento::Campo(QStringLiteral("CostoPorLinea"), {140, 0, 30, 5}, Dinero, Alineacion::Derecha));
    opex.sumas.push_back({QStringLiteral("TotalOpex"), QStringLiteral("ValorAnual"), {}, {}});
    opex.sumas.push_back({QStringLiteral("TotalCostoPorLineaOpex"), QStringLiteral("CostoPorLinea"), {}, {}});
    opex.pie = Banda(7);
    opex.pie.Agregar(Elemento::Texto(QStringLiteral("Totales Opex"), {10, 1, 95, 5}).Negrita());
    opex.pie.Agregar(Elemento::Suma(QStringLiteral("TotalOpex"), {105, 1, 35, 5}, Dinero));
    opex.pie.Agregar(Elemento::Suma(QStringLiteral("TotalCostoPorLineaOpex"), {140, 1, 30, 5}, Dinero));
    d.secciones.push_back(opex);

    // Closing figures.
    d.resumen = Banda(22);
    d.resumen.Agregar(Elemento::Linea({10, 1, 160, 0}));
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("TOTAL"), {10, 3, 95, 5}).Negrita());
    d.resumen.Agregar(Elemento::Variable(QStringLiteral("TotalAnualidad"), {105, 3, 35, 5}, Dinero).Negrita());
    d.resumen.Agregar(Elemento::Variable(QStringLiteral("TotalCostoPorLinea"), {140, 3, 30, 5}, Dinero).Negrita());
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("Trafico Anual"), {10, 9, 95, 5}));
    d.resumen.Agregar(Elemento::Variable(QStringLiteral("TraficoAnual"), {105, 9, 35, 5}, Dinero));
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("COSTO POR MINUTO"), {10, 15, 95, 5}).Negrita());
    d.resumen.Agregar(
        Elemento::Variable(QStringLiteral("CostoPorMinuto"), {105, 15, 35, 5}, QStringLiteral("#,##0.0000")).Negrita());
    return d;
}

informe::Documento PrepararCostoLinea(CostoLinea& datos, const Regional& regional)
{
    datos.capex.Reiniciar();
    datos.opex.Reiniciar();
    informe::DatosReporte fuentes(datos.capex);
    fuentes.Agregar(QStringLiteral("qryInfoOpex"), datos.opex);
    return informe::Preparar(DefinicionCostoLinea(datos), fuentes, regional);
}

std::optional<CostoLinea> CostoRedEscenarioActual(TModulo& modulo)
{
    const ClaveEscenarioInforme k = ClaveEscenarioActual(modulo);
    modulo.AbrirParametrosReporte();
    Conexion& con = modulo.dbdata().Connection;
    // The stored state, not the data set's copy, which a run may have changed since it was read.
    if (!EscenarioCalculado(con, k.IdProyecto, k.IdEscenario)) {
        modulo.interaccion().Advertir(MensajeEscenarioNoCalculado(k.IdEscenario));
        return std::nullopt;
    }
    return LeerCostoLinea(con, {k.IdVersion, k.IdProyecto, k.IdEscenario});
}

} // namespace peln
