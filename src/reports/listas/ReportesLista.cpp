#include "reports/listas/ReportesLista.h"

#include "data/Modulo.h"

#include "data/Campo.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/Error.h"
#include "data/Transaccion.h"
#include "reports/listas/FilasDataSet.h"
#include "reports/motor/Formatear.h"
#include "reports/motor/Maquetador.h"

#include <QRegularExpression>

namespace peln {

using informe::Alineacion;
using informe::Banda;
using informe::DefinicionReporte;
using informe::Elemento;

namespace {

const Alineacion Der = Alineacion::Derecha;
const QString Entero = QStringLiteral("#,##0");
const QString Dinero = QStringLiteral("#,##0.00");
const QString Tasa = QStringLiteral("#,##0.####");
// The regional date format, as every date on screen and in files.
const QString Dia = QStringLiteral("d/mmm/yyyy");

// Every list report carries the same model line at the top of each page.
const QString LineaModelo = QStringLiteral("MODELO DARV V2.0 + MODULO DE INTERCONEXION");

constexpr double AltoEncabezado = 24;
constexpr double YTitulos = 15;
constexpr double AltoTitulos = 8;
constexpr double AltoDetalle = 5;
// Space kept inside each column on either side, so that a right-aligned title or value
// never runs into the left-aligned one beside it.
constexpr double Relleno = 1;

// The box of a column's title or value: its width less the space on either side.
QRectF Caja(double x, double y, double ancho, double alto)
{
    return {x + Relleno, y, ancho - 2 * Relleno, alto};
}

std::vector<ReporteLista> Catalogo()
{
    using P = ParametrosLista;
    return {
        {"prInventarioPE", "Inventario PE", "qryInventarioPE", "\\InventarioPE", "Inventario Planta Externa",
            "Listado general de Inventario Planta Externa", P::Escenario, {},
            {{"Subcomponente", "NombreSubcomponente", 35}, {"Linea", "NombreLinea", 35},
                {"Nivel", "Nivel", 12, Entero, Der}, {"Item", "idItem", 20}, {"Insumo", "NombreInsumo", 43},
                {"Cantidad", "Cantidad", 20, Dinero, Der}, {"Costo Total", "CostoTotal", 25, Dinero, Der}}},
        {"prVersiones", "Reporte de Versiones", "qryVersiones", "\\", "Listado de Versiones",
            "Listado general de Versiones", P::Ninguno,
            "SELECT IdVersion, Nombre, VigenciaDesde, VigenciaHasta, Estado FROM Versiones ORDER BY IdVersion",
            {{"Version", "IdVersion", 18, Entero, Der}, {"Nombre", "Nombre", 80},
                {"Vigencia\nDesde", "VigenciaDesde", 30, Dia}, {"Vigencia\nHasta", "VigenciaHasta", 30, Dia},
                {"Estado", "Estado", 15, Entero, Der}}},
        {"prProyecto", "Proyectos", "qryProyectos", "\\", "Listado de Proyectos", "Listado general de Proyectos",
            P::Usuario,
            "SELECT p.IdProyecto, p.Nombre, p.Fecha, p.IdUsuario, p.IdOperador, o.Nombre AS DesOperador, p.Estado\n"
            "FROM Proyectos p LEFT JOIN Operadores o ON o.IdOperador = p.IdOperador\n"
            "WHERE p.IdUsuario = :IdUsuario ORDER BY p.IdProyecto",
            {{"Proyecto", "IdProyecto", 18, Entero, Der}, {"Nombre", "Nombre", 60},
                {"Fecha\nCreación", "Fecha", 25, Dia}, {"Usuario", "IdUsuario", 25}, {"Entidad", "DesOperador", 47},
                {"Estado", "Estado", 15, Entero, Der}}},
        {"prEscenarios", "Escenarios", "qryEscenarios", "\\Escenarios", "Listado de Escenarios",
            "Listado general de Escenarios", P::Proyecto,
            "SELECT e.IdProyecto, p.Nombre AS NomProyecto, p.Fecha, p.IdUsuario, po.Nombre AS DesOperadorProyecto,"
            " e.IdEscenario, e.Nombre, e.IdVersion, e.IdOperador, o.Nombre AS DesOperador, e.IdLocalidad,"
            " c.NombreCiudad AS DesLocalidad, e.TipoOrigen, t.Descripcion AS DesTipoOrigen, e.Principal\n"
            "FROM Escenarios e\n"
            " LEFT JOIN Proyectos p ON p.IdProyecto = e.IdProyecto\n"
            " LEFT JOIN Operadores po ON po.IdOperador = p.IdOperador\n"
            " LEFT JOIN Operadores o ON o.IdOperador = e.IdOperador\n"
            " LEFT JOIN Ciudades c ON c.CodCiudad = e.IdLocalidad\n"
            " LEFT JOIN TipoOrigen t ON t.TipoOrigen = e.TipoOrigen\n"
            "WHERE e.IdProyecto = :idproyecto ORDER BY e.IdEscenario",
            {{"Escenario", "IdEscenario", 18, Entero, Der}, {"Nombre", "Nombre", 45},
                {"Version", "IdVersion", 15, Entero, Der}, {"Operador", "DesOperador", 35},
                {"Localidad", "DesLocalidad", 35}, {"Origen", "DesTipoOrigen", 25},
                {"Principal", "Principal", 17, Entero, Der}}},
        {"prOperadores", "Operadores", "qryOperadores", "\\Operadores", "Listado de Operadores",
            "Listado general de Operadores", P::Ninguno,
            "SELECT IdOperador, Nombre FROM Operadores ORDER BY IdOperador",
            {{"Codigo", "IdOperador", 25, Entero, Der}, {"Nombre", "Nombre", 120}}},
        {"prMoneda", "Reporte de Monedas", "qryMonedas", "\\Monedas", "Listado de Monedas",
            "Listado general de Monedas", P::Ninguno,
            "SELECT idMoneda, Descripcion, Simbolo FROM Monedas ORDER BY idMoneda",
            {{"Moneda", "idMoneda", 20, Entero, Der}, {"Descripcion", "Descripcion", 80}, {"Simbolo", "Simbolo", 20}}},
        {"prMedidas", "Medidas", "qryMedidas", "\\", "Listado de Medidas", "Listado general de Medidas", P::Ninguno,
            "SELECT IdMedida, Simbolo, Nombre FROM Medidas ORDER BY IdMedida",
            {{"Medida", "IdMedida", 20, Entero, Der}, {"Simbolo", "Simbolo", 25}, {"Nombre", "Nombre", 80}}},
        {"prLocalidades", "Reporte de Localidades", "qryLocalidades", "\\", "Listado de Localidades",
            "Listado general de Localidades", P::Ninguno,
            "SELECT CodCiudad, CodDep, NombreCiudad FROM Ciudades ORDER BY CodCiudad",
            {{"Codigo", "CodCiudad", 25}, {"Departamento", "CodDep", 30}, {"Localidad", "NombreCiudad", 100}}},
        {"prProveedores", "Proveedores", "qryProveedores", "\\Proveedores", "Listado de Proveedores",
            "Listado general de Proveedores", P::Ninguno,
            "SELECT IdProveedor, Nombre FROM Proveedores ORDER BY IdProveedor",
            {{"Proveedor", "IdProveedor", 25, Entero, Der}, {"Nombre", "Nombre", 120}}},
        {"prCapacidadElementos", "Reporte de Capacidades de Elementos", "qryCapacidadElemento", "\\CapacidadElementos",
            "Listado de Capacidades de Elemento", "Listado general de Capacidad de Elementos", P::Ninguno,
            "SELECT TipoElemento, Capacidad FROM CapacidadElemento ORDER BY TipoElemento, Capacidad",
            {{"Elemento", "TipoElemento", 30}, {"Capacidad", "Capacidad", 30, Entero, Der}}},
        {"prRelacionCamaras", "Reporte de Relación Camaras", "qryRelacCamaras", "\\RelacionCamaras",
            "Listado de Relación de Camaras", "Listado Relación de Camaras", P::Ninguno,
            "SELECT Escala, idItem AS IdItem, Minimo, Maximo FROM RelacCamaras ORDER BY Escala",
            {{"Escala", "Escala", 20, Entero, Der}, {"Item", "IdItem", 40}, {"Minimo", "Minimo", 25, Entero, Der},
                {"Maximo", "Maximo", 25, Entero, Der}}},
        {"prAlgoritmos", "Algoritmos", "qryAlgoritmos", "\\Algoritmos", "Listado de Algoritmos",
            "Listado general de Algoritmos", P::Escenario,
            "SELECT IdAlgoritmo, Descripcion FROM Algoritmos\n"
            "WHERE IdVersion = :idVersion AND IdProyecto = :IdProyecto AND IdEscenario = :IdEscenario\n"
            "ORDER BY IdAlgoritmo",
            {{"Algoritmo", "IdAlgoritmo", 50}, {"Descripcion", "Descripcion", 140}}},
        {"prListaPreciosItems", "Lista de Precios", "qryItemsVersionesPrecios", "\\ListaPreciosItems",
            "Listado de Items", "Listado general de Items", P::Ninguno,
            "SELECT i.idItem, i.Nombre, i.idMedida, i.idLineaInsumo, i.UsaEscalas, l.IdVersion,"
            " d.idMoneda AS IdMoneda, d.idLocalidad, d.Escala, d.Precio\n"
            "FROM Items i\n"
            " LEFT JOIN ListaPrec l ON l.IdItem = i.idItem\n"
            " LEFT JOIN ListaPrecDet d ON d.idVersion = l.IdVersion AND d.idItem = l.IdItem\n"
            "ORDER BY i.idItem, l.IdVersion, d.idMoneda, d.idLocalidad, d.Escala",
            {{"Escala", "Escala", 30, Tasa, Der}, {"Precio", "Precio", 40, Dinero, Der}}},
        {"prLineaInsumos", "Linea Insumos", "qryLineasInsumos", "\\LineasInsumos", "Listado de Lineas para Insumos",
            "Listado general de Linea de Insumos", P::Ninguno,
            "SELECT IdLineaInsumo, Descripcion, Nivel, EsUltimoNivel, EsSensibleAlTrafico, EsDepreciable,"
            " PorcValorSalvamento, VidaUtil, TarifaImpuestoInversion FROM LineasInsumos ORDER BY IdLineaInsumo",
            {{"Codigo", "IdLineaInsumo", 20}, {"Descripcion", "Descripcion", 38}, {"Nivel", "Nivel", 12, Entero, Der},
                {"Ultimo\nNivel", "EsUltimoNivel", 14, Entero, Der},
                {"Sensible\nal Tráfico", "EsSensibleAlTrafico", 18, Entero, Der},
                {"Depreciable", "EsDepreciable", 22, Entero, Der},
                {"%\nSalvamento", "PorcValorSalvamento", 21, Tasa, Der}, {"Vida\nUtil", "VidaUtil", 12, Entero, Der},
                {"Tarifa\nImpuesto Inversión", "TarifaImpuestoInversion", 33, Tasa, Der}}},
        {"prItmes", "Items", "qryItems", "\\Items.htm", "Listado de Items", "Listado general de Items", P::Ninguno,
            "SELECT i.idItem, i.Nombre, m.Nombre AS DesMedida, l.Descripcion AS DesLinea\n"
            "FROM Items i\n"
            " LEFT JOIN Medidas m ON m.IdMedida = i.idMedida\n"
            " LEFT JOIN LineasInsumos l ON l.IdLineaInsumo = i.idLineaInsumo\n"
            "ORDER BY i.idItem",
            {{"Item", "idItem", 30}, {"Nombre", "Nombre", 80}, {"Medida", "DesMedida", 30}, {"Linea", "DesLinea", 50}}},
        {"prImpuestos", "Reporte de Impuestos", "qryImpuestos", "\\Impuestos", "Listado de Impuestos",
            "Listado Impuestos", P::Ninguno,
            "SELECT CodCiudad, TarifaGravamenesIngreso, TarifaGravamenesInversion, TarifaContribuciones\n"
            "FROM Impuestos ORDER BY CodCiudad",
            {{"Ciudad", "CodCiudad", 25}, {"Tarifa Gravamenes Ingreso", "TarifaGravamenesIngreso", 50, Tasa, Der},
                {"Tarifa Gravamenes Inversión", "TarifaGravamenesInversion", 50, Tasa, Der},
                {"Tarifa Contribuciones", "TarifaContribuciones", 50, Tasa, Der}}},
    };
}

// Dates read from SQLite arrive as text: read them as dates before the picture applies.
informe::Formateador ComoFecha(const QString& patron)
{
    return [patron](const QVariant& v, const informe::Contexto& c) {
        const QDateTime d = valores::ComoFechaHora(v);
        return d.isValid() ? FormatearFecha(patron, d, c.regional()) : valores::ComoTexto(v);
    };
}

Elemento Celda(const ColumnaLista& c, double x, double y = 0, double alto = AltoDetalle)
{
    Elemento e = Elemento::Campo(c.campo, Caja(x, y, c.ancho, alto), c.formato, c.alineacion);
    if (c.formato == Dia)
        e.Formatear(ComoFecha(Dia));
    return e;
}

// Page header (model line, heading, date, column titles), footer and one detail line per row.
DefinicionReporte Basica(const ReporteLista& r)
{
    DefinicionReporte d;
    d.titulo = r.titulo;
    d.archivoExportacion = ArchivoExportacionLista(r.archivo);
    const double ancho = d.AnchoUtil();

    d.encabezadoPagina = Banda(AltoEncabezado);
    d.encabezadoPagina.Agregar(Elemento::Texto(LineaModelo, {30, 0, ancho - 60, 6}, Alineacion::Centro).Negrita());
    d.encabezadoPagina.Agregar(Elemento::Fecha({ancho - 40, 0, 40, 6}));
    d.encabezadoPagina.Agregar(
        Elemento::Texto(r.encabezado, {30, 7, ancho - 60, 6}, Alineacion::Centro).Negrita().Puntos(11));
    double x = 0;
    for (const ColumnaLista& c : r.columnas) {
        d.encabezadoPagina.Agregar(
            Elemento::Texto(c.titulo, Caja(x, YTitulos, c.ancho, AltoTitulos), c.alineacion).Negrita());
        x += c.ancho;
    }
    d.encabezadoPagina.Agregar(Elemento::Linea({0, AltoEncabezado - 0.5, ancho, 0}));

    d.piePagina = Banda(8);
    d.piePagina.Agregar(Elemento::Linea({0, 0.5, ancho, 0}));
    d.piePagina.Agregar(Elemento::Texto(r.pie, {0, 2, 120, 5}));
    d.piePagina.Agregar(Elemento::Pagina({120, 2, ancho - 120, 5}));

    informe::Seccion& s = d.Principal();
    s.detalle = Banda(AltoDetalle);
    x = 0;
    for (const ColumnaLista& c : r.columnas) {
        s.detalle.Agregar(Celda(c, x));
        x += c.ancho;
    }
    return d;
}

// The project above its scenarios.
void AgruparPorProyecto(DefinicionReporte& d)
{
    informe::Grupo g;
    g.campo = QStringLiteral("IdProyecto");
    g.esquema = QStringLiteral("NomProyecto");
    g.encabezado = Banda(12);
    g.encabezado.Agregar(Elemento::Texto(QStringLiteral("Proyecto:"), {0, 0, 18, 5}).Negrita());
    g.encabezado.Agregar(Elemento::Campo(QStringLiteral("IdProyecto"), {18, 0, 15, 5}, Entero));
    g.encabezado.Agregar(Elemento::Campo(QStringLiteral("NomProyecto"), {33, 0, 100, 5}).Negrita());
    g.encabezado.Agregar(Elemento::Texto(QStringLiteral("Fecha:"), {140, 0, 15, 5}));
    g.encabezado.Agregar(Elemento::Campo(QStringLiteral("Fecha"), {155, 0, 35, 5}).Formatear(ComoFecha(Dia)));
    g.encabezado.Agregar(Elemento::Texto(QStringLiteral("Usuario:"), {0, 5.5, 18, 5}));
    g.encabezado.Agregar(Elemento::Campo(QStringLiteral("IdUsuario"), {18, 5.5, 40, 5}));
    g.encabezado.Agregar(Elemento::Texto(QStringLiteral("Operador:"), {60, 5.5, 20, 5}));
    g.encabezado.Agregar(Elemento::Campo(QStringLiteral("DesOperadorProyecto"), {80, 5.5, 110, 5}));
    d.Principal().grupos.push_back(g);
}

// Each item with its price lists: a group per item, inside it a group per version, then the prices.
void AgruparPrecios(DefinicionReporte& d)
{
    informe::Seccion& s = d.Principal();
    constexpr double sangria = 40; // prices stand under the version
    for (Elemento& e : d.encabezadoPagina.elementos)
        if (e.rect.top() == YTitulos)
            e.rect.translate(sangria, 0);

    informe::Grupo item;
    item.campo = QStringLiteral("idItem");
    item.encabezado = Banda(12);
    const std::vector<ColumnaLista> cabeza = {{"Item", "idItem", 30}, {"Nombre", "Nombre", 70},
        {"Medida", "idMedida", 20, Entero, Der}, {"Categoria", "idLineaInsumo", 25},
        {"Usa escala", "UsaEscalas", 20, Entero, Der}, {"Moneda", "IdMoneda", 25, Entero, Der}};
    double x = 0;
    for (const ColumnaLista& c : cabeza) {
        item.encabezado.Agregar(Elemento::Texto(c.titulo, Caja(x, 0, c.ancho, 5), c.alineacion).Negrita());
        item.encabezado.Agregar(Celda(c, x, 5.5));
        x += c.ancho;
    }
    s.grupos.push_back(item);

    informe::Grupo version;
    version.campo = QStringLiteral("IdVersion");
    version.encabezado = Banda(6);
    version.encabezado.Agregar(Elemento::Texto(QStringLiteral("Version"), {10, 0, 20, 5}).Negrita());
    version.encabezado.Agregar(Elemento::Calculado(
        [](const informe::Contexto& c) -> QVariant {
            const QVariant v = c.Campo(QStringLiteral("IdVersion"));
            return v.isNull() ? QVariant(QStringLiteral("sin version")) : v;
        },
        {30, 0, 40, 5}));
    s.grupos.push_back(version);

    // The prices sit under the version; an item without prices prints only its headers.
    s.detalle = Banda(AltoDetalle);
    x = sangria;
    for (const ColumnaLista& c : BuscarReporteLista(QStringLiteral("prListaPreciosItems"))->columnas) {
        s.detalle.Agregar(Celda(c, x));
        x += c.ancho;
    }
    s.detalle.imprimir = [](const informe::Contexto& c) { return !c.Campo(QStringLiteral("Escala")).isNull(); };
}

// Scenario, exchange and component headers with the cost sums of each exchange and of the whole inventory.
void AgruparInventario(DefinicionReporte& d)
{
    informe::Seccion& s = d.Principal();
    const auto texto = [](const char* campo) {
        return [nombre = QString::fromLatin1(campo)](
                   const informe::Contexto& c) -> QVariant { return valores::ComoTexto(c.Campo(nombre)); };
    };
    const auto rotulo = [](const char* etiqueta, const char* idCampo, const char* nombreCampo) {
        return [etiqueta = QString::fromUtf8(etiqueta), id = QString::fromLatin1(idCampo),
                   nombre = QString::fromLatin1(nombreCampo)](const informe::Contexto& c) -> QVariant {
            return etiqueta + valores::ComoTexto(c.Campo(nombre)) + QStringLiteral(" (")
                + valores::ComoTexto(c.Campo(id)) + u')';
        };
    };

    informe::Grupo escenario;
    escenario.campo = QStringLiteral("idEscenario");
    escenario.esquema = QStringLiteral("NombreEsc");
    escenario.encabezado = Banda(12);
    escenario.encabezado.Agregar(
        Elemento::Calculado(rotulo("Version: ", "idVersion", "NombreVer"), {0, 0, 95, 5}).Negrita());
    escenario.encabezado.Agregar(
        Elemento::Calculado(rotulo("Proyecto: ", "idProyecto", "NombrePro"), {95, 0, 95, 5}).Negrita());
    escenario.encabezado.Agregar(
        Elemento::Calculado(rotulo("Escenario: ", "idEscenario", "NombreEsc"), {0, 6, 190, 5}).Negrita());
    s.grupos.push_back(escenario);

    informe::Grupo central;
    central.campo = QStringLiteral("idCentral");
    central.encabezado = Banda(6);
    central.encabezado.Agregar(Elemento::Texto(QStringLiteral("Central:"), {0, 0, 20, 5}).Negrita());
    central.encabezado.Agregar(Elemento::Campo(QStringLiteral("idCentral"), {20, 0, 30, 5}, Entero).Negrita());
    central.pie = Banda(6);
    central.pie.Agregar(Elemento::Texto(QStringLiteral("Total Central"), {100, 0, 65, 5}, Der).Negrita());
    central.pie.Agregar(Elemento::Suma(QStringLiteral("TotalCentral"), {165, 0, 25, 5}, Dinero).Negrita());
    s.grupos.push_back(central);

    informe::Grupo componente;
    componente.campo = QStringLiteral("idComponente");
    componente.esquema = QStringLiteral("NombreComponente");
    componente.encabezado = Banda(6);
    componente.encabezado.Agregar(Elemento::Calculado(texto("idComponente"), {5, 0, 15, 5}));
    componente.encabezado.Agregar(Elemento::Campo(QStringLiteral("NombreComponente"), {20, 0, 100, 5}));
    s.grupos.push_back(componente);

    s.sumas.push_back({QStringLiteral("TotalCentral"), QStringLiteral("CostoTotal"), {}, QStringLiteral("idCentral")});
    s.sumas.push_back({QStringLiteral("TotalInventario"), QStringLiteral("CostoTotal"), {}, {}});
    d.resumen = Banda(8);
    d.resumen.Agregar(Elemento::Texto(QStringLiteral("Total Inventario"), {100, 2, 65, 5}, Der).Negrita());
    d.resumen.Agregar(Elemento::Suma(QStringLiteral("TotalInventario"), {165, 2, 25, 5}, Dinero).Negrita());
}

const ReporteLista& Exigir(const QString& nombre)
{
    const ReporteLista* r = BuscarReporteLista(nombre);
    if (!r)
        throw ErrorUsuario(QStringLiteral("No existe el reporte %1.").arg(nombre));
    return *r;
}

} // namespace

ClaveEscenarioInforme ClaveEscenarioActual(TModulo& modulo)
{
    DataSet& esc = modulo.dbdata().qryEscenarios;
    if (!esc.Active())
        esc.Open();
    const QVariant idProyecto = ValorActual(esc, QStringLiteral("IdProyecto"));
    const QVariant idEscenario = ValorActual(esc, QStringLiteral("IdEscenario"));
    const QVariant idVersion = ValorActual(esc, QStringLiteral("IdVersion"));
    if (idProyecto.isNull() || idEscenario.isNull())
        throw ErrorUsuario(QStringLiteral("Debe Tener al menos un Escenario, para realizar esta operación."));
    return {idVersion.toInt(), idProyecto.toInt(), idEscenario.toInt()};
}

QVariant ValorActual(const DataSet& ds, const QString& campo)
{
    if (!ds.Active() || ds.IsEmpty() || ds.RecNo() < 0)
        return {};
    const int i = ds.IndiceCampo(campo);
    return i < 0 ? QVariant() : ds.Valor(i);
}

const std::vector<ReporteLista>& ReportesLista()
{
    static const std::vector<ReporteLista> lista = Catalogo();
    return lista;
}

const ReporteLista* BuscarReporteLista(const QString& nombre)
{
    for (const ReporteLista& r : ReportesLista())
        if (r.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QString ArchivoExportacionLista(const QString& declarado)
{
    QString nombre = declarado;
    nombre.remove(QRegularExpression(QStringLiteral("^[\\\\/]+")));
    return nombre;
}

DefinicionReporte DefinicionReporteLista(const QString& nombre)
{
    const ReporteLista& r = Exigir(nombre);
    DefinicionReporte d = Basica(r);
    if (r.nombre == u"prEscenarios")
        AgruparPorProyecto(d);
    else if (r.nombre == u"prListaPreciosItems")
        AgruparPrecios(d);
    else if (r.nombre == u"prInventarioPE")
        AgruparInventario(d);
    return d;
}

ParametrosConsulta ParametrosReporteLista(const ReporteLista& r, TDBdata& dbdata, const QString& usuario)
{
    switch (r.parametros) {
    case ParametrosLista::Ninguno:
        return {};
    case ParametrosLista::Usuario:
        return {{QStringLiteral("IdUsuario"), usuario}};
    case ParametrosLista::Proyecto:
        return {{QStringLiteral("idproyecto"), ValorActual(dbdata.qryProyectos, QStringLiteral("IdProyecto"))}};
    case ParametrosLista::Escenario:
        break;
    }
    const DataSet& e = dbdata.qryEscenarios;
    return {{QStringLiteral("idVersion"), ValorActual(e, QStringLiteral("IdVersion"))},
        {QStringLiteral("IdProyecto"), ValorActual(e, QStringLiteral("IdProyecto"))},
        {QStringLiteral("IdEscenario"), ValorActual(e, QStringLiteral("IdEscenario"))}};
}

informe::Documento PrepararReporteLista(const QString& nombre, informe::FuenteFilas& filas, const Regional& regional)
{
    return informe::Preparar(DefinicionReporteLista(nombre), informe::DatosReporte(filas), regional);
}

informe::Documento PrepararReporteLista(
    const QString& nombre, Conexion& con, const ParametrosConsulta& parametros, const Regional& regional)
{
    const ReporteLista& r = Exigir(nombre);
    if (r.sentencia.isEmpty())
        throw ErrorUsuario(QStringLiteral("El reporte %1 lee un conjunto de datos abierto.").arg(nombre));
    // The rows are read as the pages are laid out, all from one state of the database.
    const Transaccion lectura(con, ModoTransaccion::Lectura);
    Consulta q(con);
    q.Add(r.sentencia);
    for (const auto& [n, v] : parametros)
        q.Bind(n, v);
    q.Open();
    informe::FilasConsulta filas(q);
    return PrepararReporteLista(nombre, filas, regional);
}

informe::Documento PrepararInventarioPE(TDBdata& dbdata, const Regional& regional)
{
    DataSet& inventario = dbdata.qryInventarioPE;
    inventario.Close();
    for (const auto& [n, v] : ParametrosReporteLista(Exigir(QStringLiteral("prInventarioPE")), dbdata, {}))
        inventario.SetParam(n, v);
    inventario.Open();
    informe::FilasDataSet filas(inventario);
    return PrepararReporteLista(QStringLiteral("prInventarioPE"), filas, regional);
}

} // namespace peln
