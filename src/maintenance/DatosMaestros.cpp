/*
 * Builds and wires a module's master-data datasets: input lines, element capacities, suppliers,
 * taxes, chamber ratios, items, measures, currencies, price lists and adjoining localities. Each
 * dataset gets an ordered query, captions, look-ups and hooks. De keeps one DatosMaestros per
 * module as its Qt child, and the constructor registers every dataset with the module under a DS
 * name. Before a record is posted, the hooks refuse codes that name no row and keys that another
 * row already has; deleting an operator, locality or item also removes its dependent rows. The
 * public methods reopen these lists with new parameters, add or remove adjoining localities in
 * bulk, create price-list headers and register the master check that ListaPrecDet and
 * LocalidadesAdjuntas ask before every change.
 */
#include "DatosMaestros.h"

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/Dialecto.h"
#include "data/Error.h"
#include "data/Modulo.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"

#include <vector>

namespace peln {

namespace {

// Field and parameter name shared by the look-up, the parameter and the new-record hook of
// LocalidadesAdjuntas.
const QString kCampoIdOperador = QStringLiteral("IdOperador");

QVariant actual(const DataSet& ds, const QString& campo)
{
    // A field the dataset lacks gives a null QVariant, which every caller here treats as nothing
    // to check.
    const int i = ds.IndiceCampo(campo);
    return i < 0 ? QVariant() : ds.Valor(i);
}

// A record whose key another row of the table already has is refused before the
// database does it, with a message that names the table and the key.
void RechazarClaveRepetida(DataSet& ds)
{
    const Tabla* t = Esquema::Buscar(ds.TablaActualizacion());
    // Tables the schema does not know, or that have no key, are not checked.
    if (!t || t->clave.isEmpty())
        return;
    const bool insertando = ds.State() == EstadoDataSet::Insertando;
    if (insertando && !ds.Numeracion().isEmpty())
        return; // the save gives the key, one that no row has
    // An insert is always checked. An edit is checked only when some key field differs from the
    // value stored in its row, because an unchanged key would find the row itself and refuse every
    // edit.
    bool cambiada = insertando;
    QStringList condiciones, valores;
    std::vector<std::pair<QString, QVariant>> parametros;
    for (int k = 0; k < t->clave.size(); ++k) {
        const int i = ds.IndiceCampo(t->clave[k]);
        // A key field the dataset lacks ends the check with no query.
        if (i < 0)
            return;
        const QVariant v = ds.Valor(i);
        if (v.isNull())
            return; // the required-field check tells the user
        if (!insertando && ds.RecNo() >= 0 && ds.Valor(ds.RecNo(), i) != v)
            cambiada = true;
        // Each key column gets its own parameter, k0, k1 and so on, with the value converted to
        // that column's schema type. Example: a key of idVersion and idItem holding 3 and A1 gives
        // "idVersion = :k0 AND idItem = :k1", and the message shows "3 - A1".
        const QString p = QStringLiteral("k%1").arg(k);
        condiciones << QStringLiteral("%1 = :%2").arg(Identificador(t->columna(t->clave[k])->nombre), p);
        parametros.emplace_back(p, valores::ParaColumna(v, t->columna(t->clave[k])->tipo));
        valores << valores::ComoTexto(v);
    }
    if (!cambiada)
        return;
    const int n = Consulta::Valor(ds.Connection(),
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Identificador(t->nombre), condiciones.join(" AND ")),
        parametros)
                      .toInt();
    // Any matching row stops the post with this message before the database sees the record.
    if (n > 0)
        throw ErrorUsuario(QStringLiteral("Ya existe un registro con la clave %1 en la tabla %2. No se grabó.")
                               .arg(valores.join(QStringLiteral(" - ")), t->nombre));
}

// A code of the record that names a row of another table.
struct Referencia {
    // Field read from the record being saved.
    const char* campo;
    // Table and column that must hold the value; both are looked up in the schema.
    const char* tabla;
    const char* columna;
    const char* nombre; // what the user calls it
};

// A code typed that names no row is refused before the record is written.
void ExigirReferencias(DataSet& ds, const std::vector<Referencia>& referencias)
{
    for (const Referencia& r : referencias) {
        const QVariant v = actual(ds, QString::fromLatin1(r.campo));
        // A null or empty code is not looked up, so the reference is optional here.
        if (v.isNull() || valores::ComoTexto(v).isEmpty())
            continue;
        const Tabla* t = Esquema::Buscar(QString::fromLatin1(r.tabla));
        const Columna* c = t ? t->columna(QString::fromLatin1(r.columna)) : nullptr;
        // A table or column the schema does not know skips that reference instead of failing.
        if (!c)
            continue;
        // References are checked in list order and the first missing one stops the post. Example:
        // idMoneda 7 with no such row gives "La moneda 7 no existe. No se grabó."
        const int n = Consulta::Valor(ds.Connection(),
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :v")
                .arg(Identificador(t->nombre), Identificador(c->nombre)),
            {{QStringLiteral("v"), valores::ParaColumna(v, c->tipo)}})
                          .toInt();
        if (n == 0)
            throw ErrorUsuario(QStringLiteral("%1 %2 no existe. No se grabó.")
                                   .arg(QString::fromUtf8(r.nombre), valores::ComoTexto(v)));
    }
}

void definir(DataSet& ds, const char* nombre, const char* sql)
{
    // Names and SQL are read as Latin-1, so they must stay ASCII; the captions in etiquetas are
    // read as UTF-8 so accented text survives.
    ds.setObjectName(QString::fromLatin1(nombre));
    ds.SetSQL(QString::fromLatin1(sql));
}

void etiquetas(DataSet& ds, std::initializer_list<std::pair<const char*, const char*>> campos)
{
    for (const auto& [campo, etiqueta] : campos)
        ds.DefinirCampo(QString::fromLatin1(campo)).etiqueta = QString::fromUtf8(etiqueta);
}

// Rows of another table that go with the deleted master row, inside the delete's transaction.
void BorrarDependientes(DataSet& ds, const char* campo, const char* tabla, const char* columna)
{
    // A master row with a null key deletes nothing. Otherwise every row of tabla whose columna
    // equals the key is deleted, with the value bound as read.
    const QVariant clave = actual(ds, QString::fromLatin1(campo));
    if (clave.isNull())
        return;
    Consulta::Ejecutar(ds.Connection(),
        QStringLiteral("DELETE FROM %1 WHERE %2 = :v")
            .arg(Identificador(QString::fromLatin1(tabla)), Identificador(QString::fromLatin1(columna))),
        {{QStringLiteral("v"), clave}});
}

} // namespace

// The first call creates the object as a direct child of the module, so Qt deletes it with the
// module; later calls find and return that same child.
DatosMaestros& DatosMaestros::De(TModulo& modulo)
{
    if (auto* d = modulo.findChild<DatosMaestros*>(QString(), Qt::FindDirectChildrenOnly))
        return *d;
    auto* d = new DatosMaestros(modulo);
    d->setParent(&modulo);
    return *d;
}

// The order of the hook set-up below matters, because each later step replaces or wraps the
// BeforePost set by an earlier one.
DatosMaestros::DatosMaestros(TModulo& modulo)
    : qryLineasInsumos(modulo.dbdata().Connection, QStringLiteral("LineasInsumos"))
    , qryLineasOrigen(modulo.dbdata().Connection)
    , qryCapacidadElemento(modulo.dbdata().Connection, QStringLiteral("CapacidadElemento"))
    , qryTipoElemento(modulo.dbdata().Connection)
    , qryProveedores(modulo.dbdata().Connection, QStringLiteral("Proveedores"))
    , qryImpuestos(modulo.dbdata().Connection, QStringLiteral("Impuestos"))
    , qryRelacCamaras(modulo.dbdata().Connection, QStringLiteral("RelacCamaras"))
    , qryItems(modulo.dbdata().Connection, QStringLiteral("Items"))
    , qryMedidas(modulo.dbdata().Connection, QStringLiteral("Medidas"))
    , qryMonedas(modulo.dbdata().Connection)
    , qryListaPrec(modulo.dbdata().Connection, QStringLiteral("ListaPrec"))
    , qryListaPrecDet(modulo.dbdata().Connection, QStringLiteral("ListaPrecDet"))
    , qryLocalidadesAdjuntas(modulo.dbdata().Connection, QStringLiteral("LocalidadesAdjuntas"))
    , qryOperadoresLocalidadesAdjuntas(modulo.dbdata().Connection)
    , qryLocalidadesGestion(modulo.dbdata().Connection)
    , qryOperadorLocalidad(modulo.dbdata().Connection, QStringLiteral("OperadorLocalidad"))
    , m_modulo(modulo)
{
    TDBdata& db = modulo.dbdata();
    // Every list has an explicit order: its key.
    definir(qryLineasInsumos, "qryLineasInsumos", "Select * from LineasInsumos order by IdLineaInsumo");
    // A separate dataset over the same rows as qryLineasInsumos, registered as DSLineasOrigen.
    definir(qryLineasOrigen, "qryLineasOrigen", "Select * from LineasInsumos order by IdLineaInsumo");
    definir(qryCapacidadElemento, "qryCapacidadElemento",
        "Select * from CapacidadElemento order by TipoElemento, Capacidad");
    definir(qryTipoElemento, "qryTipoElemento", "Select * from TiposElemento order by TipoElemento");
    definir(qryProveedores, "qryProveedores", "Select * from Proveedores order by IdProveedor");
    definir(qryImpuestos, "qryImpuestos", "Select * from Impuestos order by CodCiudad");
    definir(qryRelacCamaras, "qryRelacCamaras", "Select * from RelacCamaras order by Escala");
    definir(qryItems, "qryItems", "Select * from Items order by idItem");
    definir(qryMedidas, "qryMedidas", "Select * from medidas order by IdMedida");
    definir(qryMonedas, "qryMonedas", "Select * from monedas order by idMoneda");
    // Both price-list queries take :IdVersion and :IdItem, which AbrirListaPrecios sets before
    // opening.
    definir(qryListaPrec, "qryListaPrec",
        "Select * from ListaPrec\nwhere IdVersion=:IdVersion\nand IdItem=:IdItem order by IdVersion, IdItem");
    definir(qryListaPrecDet, "qryListaPrecDet",
        "Select * from ListaPrecDet\nwhere idVersion=:IdVersion\nand idItem=:IdItem\n"
        "order by idMoneda, idLocalidad, Escala");
    definir(qryLocalidadesAdjuntas, "qryLocalidadesAdjuntas",
        "Select * from LocalidadesAdjuntas\nwhere IdOperador=:IdOperador order by IdLocalidad");
    definir(qryOperadoresLocalidadesAdjuntas, "qryOperadoresLocalidadesAdjuntas",
        "Select * from operadores order by IdOperador");
    definir(qryLocalidadesGestion, "qryLocalidadesGestion", "Select * from Ciudades order by CodCiudad");
    definir(qryOperadorLocalidad, "qryOperadorLocalidad",
        "Select a.idoperador,c.nombre, a.idlocalidad, b.nombreciudad\n"
        " from OperadorLocalidad a,ciudades b,Operadores c where\n"
        "a.IDOperador=:IDOperador\nand a.idlocalidad=b.codciudad\nand a.idOperador=c.idOperador\n"
        "order by a.idlocalidad");
    // nombre and nombreciudad come from the joined Operadores and Ciudades rows, so only the
    // OperadorLocalidad columns are editable.
    qryOperadorLocalidad.DefinirCampo(QStringLiteral("nombre")).soloLectura = true;
    qryOperadorLocalidad.DefinirCampo(QStringLiteral("nombre")).visible = false;
    qryOperadorLocalidad.DefinirCampo(QStringLiteral("nombreciudad")).soloLectura = true;

    // Look-up columns and the captions of the grids and search dialogs.
    qryItems.DefinirBusqueda(QStringLiteral("DesMedida"), {QStringLiteral("idMedida")}, &qryMedidas,
        {QStringLiteral("IdMedida")}, QStringLiteral("Nombre"));
    qryItems.DefinirBusqueda(QStringLiteral("DesLinea"), {QStringLiteral("idLineaInsumo")}, &qryLineasInsumos,
        {QStringLiteral("IdLineaInsumo")}, QStringLiteral("Descripcion"));
    qryLocalidadesAdjuntas.DefinirBusqueda(QStringLiteral("DesOperador"), {kCampoIdOperador},
        &qryOperadoresLocalidadesAdjuntas, {kCampoIdOperador}, QStringLiteral("Nombre"));
    qryLocalidadesAdjuntas.DefinirBusqueda(QStringLiteral("DesLocalidad"), {QStringLiteral("IdLocalidad")},
        &db.qryLocalidades, {QStringLiteral("CodCiudad")}, QStringLiteral("NombreCiudad"));
    qryLocalidadesAdjuntas.DefinirBusqueda(QStringLiteral("DesLocalidadGestion"),
        {QStringLiteral("IdLocalidadGestion")}, &qryLocalidadesGestion, {QStringLiteral("CodCiudad")},
        QStringLiteral("NombreCiudad"));
    etiquetas(qryLineasInsumos,
        {{"IdLineaInsumo", "Linea Insumo"}, {"Descripcion", "Descripcion"}, {"EsUltimoNivel", "Ultimo Nivel"}});
    for (const char* c : {"Nivel", "IdLineaOrigen", "EsSensibleAlTrafico", "EsDepreciable", "VidaUtil",
             "PorcValorSalvamento", "TarifaImpuestoInversion", "PorcValoracionGran", "PorcValoracionMed",
             "PorcValoracionPeq", "TarifaImpuestoInversiones"})
        qryLineasInsumos.DefinirCampo(QString::fromLatin1(c)).visible = false;
    etiquetas(qryLineasOrigen, {{"IdLineaInsumo", "Linea Insumo"}, {"Descripcion", "Descripcion"}});
    etiquetas(qryCapacidadElemento, {{"TipoElemento", "Tipo Elemento"}, {"Capacidad", "Capacidad"}});
    etiquetas(qryProveedores, {{"IdProveedor", "Proveedor"}, {"Nombre", "Nombre"}});
    etiquetas(qryItems, {{"idItem", "Item"}, {"Nombre", "Nombre"}});
    for (const char* c : {"idMedida", "idLineaInsumo", "UsaEscalas", "idReferencia", "Cuenta", "DesMedida", "DesLinea"})
        qryItems.DefinirCampo(QString::fromLatin1(c)).visible = false;
    etiquetas(qryMedidas, {{"IdMedida", "Medida"}, {"Nombre", "Nombre"}, {"Simbolo", "Simbolo"}});
    etiquetas(qryMonedas, {{"idMoneda", "Moneda"}, {"Simbolo", "Simbolo"}, {"Descripcion", "Descripcion"}});
    etiquetas(qryListaPrecDet,
        {{"idVersion", "Version"}, {"idItem", "Item"}, {"idMoneda", "Moneda"}, {"idLocalidad", "Localidad"},
            {"Escala", "Escala"}, {"Precio", "Precio"}});
    etiquetas(qryLocalidadesAdjuntas,
        {{"IdOperador", "IdOperador"}, {"DesOperador", "Operador"}, {"IdLocalidad", "IdLocalidad"},
            {"DesLocalidad", "Localidad"}, {"IdLocalidadGestion", "Id Localidad Gestion"},
            {"DesLocalidadGestion", "Localidad Gestion"}});
    etiquetas(qryOperadoresLocalidadesAdjuntas, {{"IdOperador", "Operador"}, {"Nombre", "Nombre"}});
    etiquetas(qryOperadorLocalidad,
        {{"idoperador", "IdOperador"}, {"idlocalidad", "IdLocalidad"}, {"nombreciudad", "Ciudad"}});
    // The same -1 that FiltrarLocalidadesAdjuntas sets for a null operator; it is used until an
    // operator is chosen.
    qryLocalidadesAdjuntas.SetParam(kCampoIdOperador, -1);

    // Keys repeated are refused with the table's name.
    for (DataSet* ds : {&qryLineasInsumos, &qryCapacidadElemento, &qryProveedores, &qryImpuestos, &qryRelacCamaras,
             &qryItems, &qryMedidas, &qryListaPrec, &qryListaPrecDet, &qryLocalidadesAdjuntas, &db.qryLocalidades,
             &db.qryOperadores})
        ds->BeforePost = RechazarClaveRepetida;

    // Codes that name rows of other tables must exist.
    const auto referencias = [](DataSet& ds, std::initializer_list<Referencia> r) {
        // The list is copied into a vector because an initializer_list's array ends with the call,
        // while this hook runs on every later post.
        ds.BeforePost = [r = std::vector<Referencia>(r)](DataSet& d) {
            ExigirReferencias(d, r);
            RechazarClaveRepetida(d);
        };
    };
    // For each of these datasets a missing code is reported before a repeated key.
    referencias(qryLineasInsumos, {{"IdLineaOrigen", "LineasInsumos", "IdLineaInsumo", "La línea de origen"}});
    referencias(qryCapacidadElemento, {{"TipoElemento", "TiposElemento", "TipoElemento", "El tipo de elemento"}});
    referencias(qryImpuestos, {{"CodCiudad", "Ciudades", "CodCiudad", "La localidad"}});
    referencias(qryRelacCamaras, {{"idItem", "Items", "idItem", "El Item"}});
    referencias(qryItems,
        {{"idMedida", "Medidas", "IdMedida", "La medida"},
            {"idLineaInsumo", "LineasInsumos", "IdLineaInsumo", "La línea"}});
    referencias(qryListaPrecDet,
        {{"idMoneda", "Monedas", "idMoneda", "La moneda"}, {"idLocalidad", "Ciudades", "CodCiudad", "La localidad"}});
    // The operators' page of localities saves only localities that exist.
    referencias(qryOperadorLocalidad, {{"idlocalidad", "Ciudades", "CodCiudad", "La localidad"}});
    referencias(qryLocalidadesAdjuntas,
        {{"IdLocalidad", "Ciudades", "CodCiudad", "La localidad"},
            {"IdLocalidadGestion", "Ciudades", "CodCiudad", "La localidad de gestión"}});

    // A new measure shows the number after the highest one, and takes the number after the
    // highest one when it is saved: two sessions that start one at once save two.
    qryMedidas.OnNewRecord = [](DataSet& ds) {
        // MAX over an empty table is NULL, which gives 1; with 12 as the highest, the new record
        // shows 13.
        const QVariant maximo = Consulta::Valor(ds.Connection(), QStringLiteral("SELECT MAX(IdMedida) FROM Medidas"));
        ds.FieldByName(QStringLiteral("IdMedida")).SetValue(maximo.isNull() ? 1 : maximo.toInt() + 1);
    };
    // With numeracion set, RechazarClaveRepetida skips inserts into Medidas, since the save gives
    // the key.
    qryMedidas.SetNumeracion(QStringLiteral("IdMedida"));
    // A new price takes the chosen version and item; a new adjoining row, the chosen operator.
    qryListaPrecDet.OnNewRecord = [](DataSet& ds) {
        // Both values come from the parameters AbrirListaPrecios set, so a new detail row belongs
        // to the open version and item.
        ds.FieldByName(QStringLiteral("idVersion")).SetValue(ds.Param(QStringLiteral("IdVersion")));
        ds.FieldByName(QStringLiteral("idItem")).SetValue(ds.Param(QStringLiteral("IdItem")));
    };
    qryLocalidadesAdjuntas.OnNewRecord
        = [](DataSet& ds) { ds.FieldByName(kCampoIdOperador).SetValue(ds.Param(kCampoIdOperador)); };
    // ... as long as the window shows that master: every change of a row asks it first.
    for (DataSet* ds : {&qryListaPrecDet, &qryLocalidadesAdjuntas}) {
        // exigir reaches exigirMaestro through the captured this, and a copy goes into each hook.
        const DataSet::Evento exigir = [this](DataSet& d) { exigirMaestro(d); };
        ds->BeforeInsert = exigir;
        ds->BeforeEdit = exigir;
        ds->BeforeDelete = exigir;
        // The master check runs before the BeforePost set earlier by referencias, which is kept as
        // antes; without one, the master check still runs alone.
        ds->BeforePost = [exigir, antes = ds->BeforePost](DataSet& d) {
            exigir(d);
            if (antes)
                antes(d);
        };
    }

    // Rows that only make sense with their master row go with it.
    db.qryOperadores.OnBorrar
        = [](DataSet& ds) { BorrarDependientes(ds, "IdOperador", "LocalidadesAdjuntas", "IdOperador"); };
    db.qryLocalidades.OnBorrar = [](DataSet& ds) { BorrarDependientes(ds, "CodCiudad", "Impuestos", "CodCiudad"); };
    // Deleting an item removes its ListaPrec rows.
    qryItems.OnBorrar = [](DataSet& ds) { BorrarDependientes(ds, "idItem", "ListaPrec", "IdItem"); };

    // The names are how the module finds each dataset; qryOperadorLocalidad is registered as
    // DSOperadoresLocalidad.
    const std::pair<const char*, DataSet*> fuentes[] = {
        {"DSLineasInsumos", &qryLineasInsumos},
        {"DSLineasOrigen", &qryLineasOrigen},
        {"DSCapacidadElemento", &qryCapacidadElemento},
        {"DSProveedores", &qryProveedores},
        {"DSImpuestos", &qryImpuestos},
        {"DSRelacCamaras", &qryRelacCamaras},
        {"DSItems", &qryItems},
        {"DSMedidas", &qryMedidas},
        {"DSListaPrec", &qryListaPrec},
        {"DSListaPrecDet", &qryListaPrecDet},
        {"DSLocalidadesAdjuntas", &qryLocalidadesAdjuntas},
        {"DSOperadoresLocalidadesAdjuntas", &qryOperadoresLocalidadesAdjuntas},
        {"DSOperadoresLocalidad", &qryOperadorLocalidad},
    };
    for (const auto& [nombre, ds] : fuentes)
        modulo.RegistrarDS(QString::fromLatin1(nombre), ds);
}

void DatosMaestros::FiltrarLocalidadesAdjuntas(const QVariant& idOperador)
{
    // Closed before the parameter changes so that Open runs the query again for the new operator;
    // a null operator becomes -1.
    qryLocalidadesAdjuntas.Close();
    qryLocalidadesAdjuntas.SetParam(kCampoIdOperador, idOperador.isNull() ? QVariant(-1) : idOperador);
    qryLocalidadesAdjuntas.Open();
}

DatosMaestros::ResultadoPaso DatosMaestros::PasarLocalidades()
{
    Conexion& con = m_modulo.dbdata().Connection;
    ResultadoPaso r;
    // The insert and the count run in one transaction and are committed together.
    Transaccion t(con);
    // The codes come from Ciudades, so every adjoining code is a locality's own. A row that
    // another session adds at the same moment is left to it, not refused as a repeated key.
    r.agregadas = Consulta::Ejecutar(con,
        con.dialecto().InsertarOIgnorar(QStringLiteral("LocalidadesAdjuntas"),
            {QStringLiteral("IdOperador"), QStringLiteral("IdLocalidad"), QStringLiteral("IdLocalidadGestion")},
            QStringLiteral("SELECT b.IdOperador, c.CodCiudad, c.CodCiudad\n"
                           "FROM OperadorLocalidad b INNER JOIN Ciudades c ON c.CodCiudad = b.IdLocalidad\n"
                           "WHERE NOT EXISTS (SELECT 1 FROM LocalidadesAdjuntas a\n"
                           "  WHERE a.IdOperador = b.IdOperador AND a.IdLocalidad = c.CodCiudad)")));
    // Counts OperadorLocalidad rows whose locality is missing from Ciudades, across every
    // operator, including rows skipped in earlier calls.
    r.omitidas = Consulta::Valor(con,
        QStringLiteral("SELECT COUNT(*) FROM OperadorLocalidad b\n"
                       "WHERE NOT EXISTS (SELECT 1 FROM Ciudades c WHERE c.CodCiudad = b.IdLocalidad)"))
                     .toInt();
    t.Commit();
    // Refreshed only when open, so the shown list picks up the new rows.
    if (qryLocalidadesAdjuntas.Active())
        qryLocalidadesAdjuntas.Refresh();
    return r;
}

int DatosMaestros::EliminarLocalidadesAdjuntas(const QVariant& idOperador)
{
    Conexion& con = m_modulo.dbdata().Connection;
    Transaccion t(con);
    // Deletes every row of the operator, with the id converted to an integer for the parameter; n
    // is what Ejecutar returns for the delete.
    const int n = Consulta::Ejecutar(con, QStringLiteral("DELETE FROM LocalidadesAdjuntas WHERE IdOperador = :op"),
        {{QStringLiteral("op"), valores::ParaColumna(idOperador, Tipo::Entero)}});
    t.Commit();
    if (qryLocalidadesAdjuntas.Active())
        qryLocalidadesAdjuntas.Refresh();
    return n;
}

void DatosMaestros::AbrirListaPrecios(const QVariant& idVersion, const QVariant& idItem, bool conDetalle)
{
    // Both datasets are closed and given the same version and item, so the detail matches the
    // master whenever it is opened. Without conDetalle the detail stays closed.
    for (DataSet* ds : {&qryListaPrec, &qryListaPrecDet}) {
        ds->Close();
        ds->SetParam(QStringLiteral("IdVersion"), valores::ParaColumna(idVersion, Tipo::Entero));
        ds->SetParam(QStringLiteral("IdItem"), idItem);
    }
    qryListaPrec.Open();
    if (conDetalle)
        qryListaPrecDet.Open();
}

void DatosMaestros::CrearListaPrecios(const QVariant& idVersion, const QVariant& idItem)
{
    qryListaPrec.Insert();
    try {
        qryListaPrec.FieldByName(QStringLiteral("IdVersion")).SetValue(valores::ParaColumna(idVersion, Tipo::Entero));
        qryListaPrec.FieldByName(QStringLiteral("IdItem")).SetValue(idItem);
        qryListaPrec.Post();
    } catch (...) {
        qryListaPrec.Cancel();
        throw;
    }
}

void DatosMaestros::ExigirMaestro(DataSet& detalle, QObject* ventana, std::function<QString()> motivo)
{
    // One entry per detail dataset; a later call for the same dataset replaces the earlier entry.
    m_maestros[&detalle] = Maestro{ventana, std::move(motivo)};
}

void DatosMaestros::exigirMaestro(const DataSet& detalle) const
{
    const auto it = m_maestros.find(&detalle);
    // No entry, a null window or an empty motivo function lets the change go on.
    if (it == m_maestros.end() || !it->second.ventana || !it->second.motivo)
        return;
    // A non-empty text stops the insert, edit, delete or post that called the hook, with that text
    // as the message.
    if (const QString motivo = it->second.motivo(); !motivo.isEmpty())
        throw ErrorUsuario(motivo);
}

} // namespace peln
