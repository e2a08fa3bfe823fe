#include "ExportarConsulta.h"

#include "ArchivoLibro.h"
#include "EscritorXlsx.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/Transaccion.h"
#include "data/schema/Esquema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <functional>

namespace peln {

namespace {

constexpr int FilaEncabezados = 4;

QString SinPuntoYComa(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(u';'))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

void Vincular(Consulta& q, const ParametrosConsulta& params)
{
    for (const auto& [n, v] : params)
        q.Bind(n, v);
}

// Sheet names may not hold []:*?/\ nor pass 31 characters.
QString NombreHoja(const QString& nombre)
{
    QString n = nombre;
    n.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral("_"));
    n = n.left(31).trimmed();
    while (n.startsWith(u'\''))
        n.remove(0, 1);
    while (n.endsWith(u'\''))
        n.chop(1);
    return n.isEmpty() ? QStringLiteral("Datos") : n;
}

// Characters of a text: a pair of UTF-16 surrogates is one.
qsizetype Caracteres(const QString& t)
{
    qsizetype n = t.size();
    for (const QChar c : t)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// A text longer than a cell holds (in UTF-16 units, as the spreadsheet counts them) is cut, never
// inside a character, ending with a note that says so and how many characters it had.
Celda TextoEnCelda(const QString& t)
{
    if (t.size() <= MaxTextoCeldaExportada)
        return Celda::DeTexto(t);
    const QString nota = NotaTextoCortado(Caracteres(t));
    qsizetype corte = MaxTextoCeldaExportada - nota.size();
    if (corte > 0 && t[corte - 1].isHighSurrogate())
        --corte;
    return Celda::DeTexto(t.left(corte) + nota);
}

// Dates read from SQLite arrive as ISO text.
Celda CeldaDeResultado(const QVariant& v, QMetaType::Type tipoCampo, std::uint32_t idFecha)
{
    if (v.isNull())
        return {};
    if (tipoCampo == QMetaType::Bool)
        return Celda::DeLogico(v.toBool());
    if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression iso(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
        const QString t = v.toString();
        if (t.size() >= 10 && t.size() <= 23 && iso.match(t).hasMatch()) {
            QDateTime d = QDateTime::fromString(QString(t).replace(u' ', u'T'), Qt::ISODateWithMs);
            if (!d.isValid())
                d = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
            if (d.isValid())
                return Celda::DeFecha(d, idFecha);
        }
        return TextoEnCelda(t);
    }
    if (v.typeId() == QMetaType::QByteArray)
        return Celda::DeTexto(QStringLiteral("(BLOB)"));
    const Celda c = Celda::DeValor(v);
    return c.tipo == TipoCelda::Fecha ? Celda{TipoCelda::Fecha, idFecha, c.numero, {}} : c;
}

// How a header is compared with the names the statement declares: without quotes (SQLite's
// reader drops them) and without regard to case (PostgreSQL folds unquoted names to lower case).
QString ClaveNombre(QString n)
{
    return n.remove(u'"').toCaseFolded();
}

// The names the statement declares, first found first: its aliases as written, then the declared
// columns of the tables it reads, then (given a connection) every column the database's catalogue
// holds for them, such as one a user added, then every other name in its text.
QHash<QString, QString> NombresDeclarados(const QString& sql, Conexion* con)
{
    QHash<QString, QString> r;
    const auto agregar = [&r](const QString& n) {
        const QString k = ClaveNombre(n);
        if (!k.isEmpty() && !r.contains(k))
            r.insert(k, n);
    };
    const auto sinComillas
        = [](const QString& q) { return q.mid(1, q.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")); };
    static const QRegularExpression alias(QStringLiteral("\\bAS\\s+(\"(?:[^\"]|\"\")*\"|[A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = alias.globalMatch(sql); it.hasNext();) {
        const QString n = it.next().captured(1);
        agregar(n.startsWith(u'"') ? sinComillas(n) : n);
    }
    static const QRegularExpression tabla(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    QStringList leidas;
    for (auto it = tabla.globalMatch(sql); it.hasNext();) {
        leidas << it.next().captured(1);
        if (const Tabla* t = Esquema::Buscar(leidas.last()))
            for (const Columna& c : t->columnas)
                agregar(c.nombre);
    }
    // SQLite's reader drops the quotes inside a name; the catalogue has the name as it was made.
    if (con)
        for (const QString& t : leidas) {
            Consulta q(*con);
            q.Add(con->dialecto().ConsultaColumnas(t));
            q.Open();
            while (q.Next())
                agregar(q.Value(0).toString());
        }
    static const QRegularExpression nombre(QStringLiteral("\"(?:[^\"]|\"\")*\"|[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = nombre.globalMatch(sql); it.hasNext();) {
        const QString n = it.next().captured(0);
        agregar(n.startsWith(u'"') ? sinComillas(n) : n);
    }
    return r;
}

} // namespace

QString NotaTextoCortado(qsizetype largo)
{
    return QStringLiteral(" [...] (texto cortado: tenía %1 caracteres)").arg(largo);
}

namespace {

QStringList Encabezados(const QStringList& campos, const QHash<QString, QString>& declarados)
{
    QStringList r;
    for (const QString& c : campos)
        r << declarados.value(ClaveNombre(c), c);
    return r;
}

} // namespace

QStringList EncabezadosDeclarados(const QStringList& campos, const QString& sql, Conexion* con)
{
    return Encabezados(campos, NombresDeclarados(sql, con));
}

QString MensajeDemasiadasFilas()
{
    return QStringLiteral("Demasiados Registros para Mostrar (Max. 65535).");
}

qint64 ContarFilasConsulta(Conexion& con, const QString& sql, const ParametrosConsulta& params)
{
    // Only program-built statements reach here, so wrapping one is safe.
    Consulta q(con);
    q.Add(QStringLiteral("SELECT COUNT(*) FROM (%1) cuenta").arg(SinPuntoYComa(sql)));
    Vincular(q, params);
    return q.Escalar().toLongLong();
}

namespace {

// The generic layout of an export: the title, the date, an empty row, the headers, then each row
// `siguiente` gives until it returns false. Returns the path written.
QString EscribirExportacion(const QString& nombre, const QString& archivo, const QDateTime& fecha,
    const QString& primeraLinea, const QStringList& encabezados, const std::vector<QMetaType::Type>& tipos,
    const std::function<bool(std::vector<QVariant>&)>& siguiente)
{
    const QString destino = NombreXlsx(archivo);
    EscribirConReemplazo(destino, [&](const QString& temporal) {
        EscritorXlsx w(temporal, true);
        Formato titulo, negrita, fechaFmt;
        titulo.negrita = true;
        titulo.tamFuente = 14;
        negrita.negrita = true;
        fechaFmt.formatoNumero = CodigoLibroFecha();
        fechaFmt.alineacion = Alineacion::Izquierda;
        const int idTitulo = w.RegistrarFormato(titulo), idNegrita = w.RegistrarFormato(negrita);
        const int idFecha = w.RegistrarFormato(fechaFmt);
        Formato fechaDatos, diaDatos;
        fechaDatos.formatoNumero = CodigoLibroFecha();
        diaDatos.formatoNumero = CodigoLibroDia();
        const int idFechaDatos = w.RegistrarFormato(fechaDatos);
        const int idDiaDatos = w.RegistrarFormato(diaDatos);

        w.AgregarHoja(NombreHoja(nombre));
        // Each column as wide as its header and the widest value it shows, so no figure reads "###".
        const int columnas = int(encabezados.size());
        std::vector<double> anchos(std::size_t(columnas), AnchoColumnaMinimo);
        const auto ensanchar = [&anchos](int c, const QString& mostrado, bool negrita = false) {
            if (c < int(anchos.size()))
                anchos[std::size_t(c)] = std::max(anchos[std::size_t(c)], AnchoTexto(mostrado, negrita));
        };
        w.Escribir(0, 0, TextoEnCelda(primeraLinea), idTitulo);
        const Celda celdaFecha = Celda::DeFecha(fecha);
        w.Escribir(1, 0, celdaFecha, idFecha);
        ensanchar(0, TextoCelda(celdaFecha, fechaFmt));
        // Row 3 stays empty: the statement is the program's, not the reader's.
        Formato entero, decimal;
        entero.formatoNumero = CodigoLibroNumero(1);
        decimal.formatoNumero = CodigoLibroNumero(0.5);
        const int idEntero = w.RegistrarFormato(entero), idDecimal = w.RegistrarFormato(decimal);
        for (int c = 0; c < columnas; ++c) {
            w.Escribir(FilaEncabezados, c, TextoEnCelda(encabezados[c]), idNegrita);
            ensanchar(c, encabezados[c], true);
        }
        const auto formatoDe = [&](int id) -> const Formato& {
            return id == idEntero ? entero : id == idDecimal ? decimal : id == idDiaDatos ? diaDatos : fechaDatos;
        };
        qint64 filas = 0;
        std::vector<QVariant> valores;
        while (siguiente(valores)) {
            // The count may have changed since it was taken; the file never holds more.
            if (++filas >= MaxFilasExportacion)
                throw ErrorUsuario(MensajeDemasiadasFilas());
            const int f = FilaEncabezados + static_cast<int>(filas);
            for (int c = 0; c < columnas; ++c) {
                Celda celda = CeldaDeResultado(
                    valores[std::size_t(c)], tipos[std::size_t(c)], static_cast<std::uint32_t>(idFechaDatos));
                int id = 0;
                if (celda.tipo == TipoCelda::Fecha) {
                    // A moment at midnight is a day: written without a time.
                    const bool dia = celda.numero == std::floor(celda.numero);
                    id = dia ? idDiaDatos : idFechaDatos;
                    celda.formato = static_cast<std::uint32_t>(id);
                } else if (celda.tipo == TipoCelda::Numero) {
                    id = CodigoLibroNumero(celda.numero) == entero.formatoNumero ? idEntero : idDecimal;
                    celda.formato = static_cast<std::uint32_t>(id);
                }
                w.Escribir(f, c, celda, id);
                ensanchar(c, celda.tipo == TipoCelda::Texto ? celda.texto : TextoCelda(celda, formatoDe(id)));
            }
        }
        for (double& a : anchos)
            a = std::min(a, AnchoColumnaMaximo);
        // The title reads whole across the columns: it spans them, and they share what they lack for it
        // (its letters are larger than the sheet's; a fifth more leaves room for a wide typeface).
        if (columnas > 1)
            w.Combinar({0, 0, 0, columnas - 1}, 0);
        double suma = 0;
        for (double a : anchos)
            suma += a;
        const double anchoTitulo = AnchoTexto(primeraLinea, true) * titulo.tamFuente / 10.0 * 1.2;
        if (!anchos.empty() && suma < anchoTitulo)
            for (double& a : anchos)
                a += (anchoTitulo - suma) / double(anchos.size());
        for (int c = 0; c < columnas; ++c)
            w.AnchoColumna(c, anchos[std::size_t(c)]);
        w.Cerrar();
    });
    return destino;
}

} // namespace

QString ExportarConsulta(Conexion& con, const QString& sql, const ParametrosConsulta& params, const QString& nombre,
    const QString& archivo, const QDateTime& fecha, const TituloExportacion& titulo)
{
    // The count, the title and the rows of one state; the read ends with the export.
    const Transaccion lectura(con, ModoTransaccion::Lectura);
    ParametrosConsulta valores = params;
    const QString primeraLinea = titulo ? titulo(con, valores) : nombre;
    if (ContarFilasConsulta(con, sql, valores) >= MaxFilasExportacion)
        throw ErrorUsuario(MensajeDemasiadasFilas());
    // The catalogue is read before the rows: a server connection streams one result at a time.
    const QHash<QString, QString> declarados = NombresDeclarados(sql, &con);
    Consulta q(con);
    q.Add(sql);
    Vincular(q, valores);
    q.Open();
    const QSqlRecord rec = q.Record();
    std::vector<QMetaType::Type> tipos;
    QStringList campos;
    for (int i = 0; i < rec.count(); ++i) {
        tipos.push_back(static_cast<QMetaType::Type>(rec.field(i).metaType().id()));
        campos << rec.fieldName(i);
    }
    const QStringList encabezados = Encabezados(campos, declarados);

    return EscribirExportacion(
        nombre, archivo, fecha, primeraLinea, encabezados, tipos, [&q, &rec](std::vector<QVariant>& fila) {
            if (!q.Next())
                return false;
            fila.resize(std::size_t(rec.count()));
            for (int c = 0; c < rec.count(); ++c)
                fila[std::size_t(c)] = q.Value(c);
            return true;
        });
}

QString ExportarTabla(
    const TablaExportacion& tabla, const QString& nombre, const QString& archivo, const QDateTime& fecha)
{
    if (qint64(tabla.filas.size()) >= MaxFilasExportacion)
        throw ErrorUsuario(MensajeDemasiadasFilas());
    // Each column's kind is its values' (a column of nulls reads as text).
    std::vector<QMetaType::Type> tipos(std::size_t(tabla.columnas.size()), QMetaType::QString);
    for (std::size_t c = 0; c < tipos.size(); ++c)
        for (const auto& f : tabla.filas)
            if (c < f.size() && !f[c].isNull()) {
                tipos[c] = static_cast<QMetaType::Type>(f[c].typeId());
                break;
            }
    std::size_t fila = 0;
    return EscribirExportacion(nombre, archivo, fecha, tabla.titulo.isEmpty() ? nombre : tabla.titulo, tabla.columnas,
        tipos, [&](std::vector<QVariant>& valores) {
            if (fila >= tabla.filas.size())
                return false;
            valores = tabla.filas[fila++];
            valores.resize(std::size_t(tabla.columnas.size()));
            return true;
        });
}

} // namespace peln
