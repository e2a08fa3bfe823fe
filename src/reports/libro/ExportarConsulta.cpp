#include "ExportarConsulta.h"

#include "ArchivoLibro.h"
#include "EscritorXlsx.h"
#include "data/Consulta.h"
#include "data/Error.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace peln {

namespace {

// The regional date format (day, month abbreviation, year), with the time where there is one.
const QString CodigoFecha = QStringLiteral("d/mmm/yyyy hh:mm");
const QString CodigoDia = QStringLiteral("d/mmm/yyyy");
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
        return Celda::DeTexto(t);
    }
    if (v.typeId() == QMetaType::QByteArray)
        return Celda::DeTexto(QStringLiteral("(BLOB)"));
    const Celda c = Celda::DeValor(v);
    return c.tipo == TipoCelda::Fecha ? Celda{TipoCelda::Fecha, idFecha, c.numero, {}} : c;
}

} // namespace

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

QString ExportarConsulta(Conexion& con, const QString& sql, const ParametrosConsulta& params, const QString& nombre,
    const QString& archivo, const QDateTime& fecha)
{
    if (ContarFilasConsulta(con, sql, params) >= MaxFilasExportacion)
        throw ErrorUsuario(MensajeDemasiadasFilas());
    Consulta q(con);
    q.Add(sql);
    Vincular(q, params);
    q.Open();
    const QSqlRecord rec = q.Record();
    std::vector<QMetaType::Type> tipos;
    for (int i = 0; i < rec.count(); ++i)
        tipos.push_back(static_cast<QMetaType::Type>(rec.field(i).metaType().id()));

    const QString destino = NombreXlsx(archivo);
    EscribirConReemplazo(destino, [&](const QString& temporal) {
        EscritorXlsx w(temporal, true);
        Formato titulo, negrita, fechaFmt;
        titulo.negrita = true;
        titulo.tamFuente = 14;
        negrita.negrita = true;
        fechaFmt.formatoNumero = CodigoFecha;
        fechaFmt.alineacion = Alineacion::Izquierda;
        const int idTitulo = w.RegistrarFormato(titulo), idNegrita = w.RegistrarFormato(negrita);
        const int idFecha = w.RegistrarFormato(fechaFmt);
        Formato fechaDatos, diaDatos;
        fechaDatos.formatoNumero = CodigoFecha;
        diaDatos.formatoNumero = CodigoDia;
        const int idFechaDatos = w.RegistrarFormato(fechaDatos);
        const int idDiaDatos = w.RegistrarFormato(diaDatos);

        w.AgregarHoja(NombreHoja(nombre));
        for (int c = 0; c < rec.count(); ++c)
            w.AnchoColumna(c, std::clamp(static_cast<double>(rec.fieldName(c).size()) + 2, 12.0, 40.0));
        w.Escribir(0, 0, Celda::DeTexto(nombre), idTitulo);
        w.Escribir(1, 0, Celda::DeFecha(fecha), idFecha);
        w.Escribir(2, 0, Celda::DeTexto(sql), 0);
        for (int c = 0; c < rec.count(); ++c)
            w.Escribir(FilaEncabezados, c, Celda::DeTexto(rec.fieldName(c)), idNegrita);
        qint64 filas = 0;
        while (q.Next()) {
            // The count may have changed since it was taken; the file never holds more.
            if (++filas >= MaxFilasExportacion)
                throw ErrorUsuario(MensajeDemasiadasFilas());
            const int f = FilaEncabezados + static_cast<int>(filas);
            for (int c = 0; c < rec.count(); ++c) {
                Celda celda = CeldaDeResultado(q.Value(c), tipos[c], static_cast<std::uint32_t>(idFechaDatos));
                int id = 0;
                if (celda.tipo == TipoCelda::Fecha) {
                    // A moment at midnight is a day: written without a time.
                    const bool dia = celda.numero == std::floor(celda.numero);
                    id = dia ? idDiaDatos : idFechaDatos;
                    celda.formato = static_cast<std::uint32_t>(id);
                }
                w.Escribir(f, c, celda, id);
            }
        }
        w.Cerrar();
    });
    return destino;
}

} // namespace peln
