#pragma once
// The shell's pieces over a fresh test database: the data modules, the security
// store with known users, scripted answers and scripted logons.

#include "BaseDatosPrueba.h"
#include "InteraccionGuionada.h"
#include "app/Identificacion.h"
#include "data/Consulta.h"
#include "data/DBdata.h"
#include "data/MainData.h"
#include "data/Modulo.h"
#include "data/Seguridad.h"

#include <QSet>
#include <deque>

namespace peln::prueba {

class CredencialesGuionadas : public ProveedorCredenciales {
public:
    void Dar(const QString& usuario, const QString& contrasena) { m_credenciales.push_back({usuario, contrasena}); }
    void DarNueva(const QString& nueva) { m_nuevas.push_back(nueva); }
    std::optional<Credenciales> PedirCredenciales() override
    {
        ++pedidas;
        if (m_credenciales.empty())
            return std::nullopt;
        const Credenciales c = m_credenciales.front();
        m_credenciales.pop_front();
        return c;
    }
    std::optional<QString> PedirContrasenaNueva(const QString&) override
    {
        if (m_nuevas.empty())
            return std::nullopt;
        const QString n = m_nuevas.front();
        m_nuevas.pop_front();
        return n;
    }
    int pedidas = 0;

private:
    std::deque<Credenciales> m_credenciales;
    std::deque<QString> m_nuevas;
};

// Every privilege of the program's actions (1 to 51).
inline QSet<int> TodosLosPrivilegios()
{
    QSet<int> s;
    for (int i = 1; i <= 51; ++i)
        s.insert(i);
    return s;
}

struct EntornoApp {
    BaseDatosPrueba bd;
    InteraccionGuionada dialogos;
    CredencialesGuionadas credenciales;
    TMainData mainData{bd.con()};
    TDBdata dbdata{bd.con()};
    TModulo modulo{dbdata, mainData, dialogos};
    Seguridad seguridad{bd.con()};

    // "ana" and "luis" with their privileges; the supervisor's first change already done.
    void Usuarios(const QSet<int>& privilegiosAna, const QSet<int>& privilegiosLuis = {})
    {
        PlantillaSeguridad p = PlantillaSeguridad::ConSupervisor(QStringLiteral("clave-del-sa"));
        p.FijarContrasena(QStringLiteral("sa"), QStringLiteral("clave-del-sa"), false);
        p.AgregarUsuario(QStringLiteral("ana"), QStringLiteral("clave-de-ana"), privilegiosAna);
        p.FijarContrasena(QStringLiteral("ana"), QStringLiteral("clave-de-ana"), false);
        p.AgregarUsuario(QStringLiteral("luis"), QStringLiteral("clave-de-luis"), privilegiosLuis);
        p.FijarContrasena(QStringLiteral("luis"), QStringLiteral("clave-de-luis"), false);
        Seguridad(bd.con()).Guardar(p);
    }

    void Sql(const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {})
    {
        Consulta::Ejecutar(bd.con(), sql, params);
    }
    // A project of `usuario` with its scenarios (id, name, version, operator, locality).
    void Proyecto(int id, const QString& usuario)
    {
        Sql(QStringLiteral("INSERT INTO Proyectos (IdProyecto, Fecha, IdUsuario, IdOperador, Nombre) "
                           "VALUES (:p, :f, :u, 1, 'P')"),
            {{"p", id}, {"f", QDateTime(QDate(2024, 1, 2), QTime(8, 0))}, {"u", usuario}});
    }
    void Escenario(int proyecto, int id, const QString& nombre, int version, int operador, const QString& localidad)
    {
        Sql(QStringLiteral("INSERT INTO Escenarios (IdProyecto, IdEscenario, Nombre, IdVersion, IdOperador, "
                           "IdLocalidad) VALUES (:p, :e, :n, :v, :o, :l)"),
            {{"p", proyecto}, {"e", id}, {"n", nombre}, {"v", version}, {"o", operador}, {"l", localidad}});
    }
    void Preferencias(const QString& usuario, const QVariant& proyecto, const QVariant& escenario)
    {
        Sql(QStringLiteral("INSERT INTO Preferencias (IdUsuario, LoadProyecto, LoadEscenario) VALUES (:u, :p, :e)"),
            {{"u", usuario}, {"p", proyecto}, {"e", escenario}});
    }
    QVariant Preferencia(const QString& usuario, const QString& columna)
    {
        return Consulta::Valor(bd.con(),
            QStringLiteral("SELECT %1 FROM Preferencias WHERE IdUsuario = :u").arg(columna), {{"u", usuario}});
    }
};

} // namespace peln::prueba
