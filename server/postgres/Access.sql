-- Who may do what on PostgreSQL, made sure of after the tables exist. The server runs
-- each statement of a desk as qv_desk, or qv_admin for the administrator role, and
-- its own work as its login. The administrator role owns the tables, so it alone
-- changes their structure; the password table stays the login's, open to no session.
-- Every part may run again: servers sharing the database each make sure of it.

DO $$ BEGIN
    CREATE ROLE qv_desk NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;
DO $$ BEGIN
    CREATE ROLE qv_admin NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END $$;
DO $$ BEGIN
    IF NOT pg_has_role(current_user, 'qv_admin', 'MEMBER') THEN
        GRANT qv_admin TO CURRENT_USER;
    END IF;
    IF NOT pg_has_role(current_user, 'qv_desk', 'MEMBER') THEN
        GRANT qv_desk TO CURRENT_USER;
    END IF;
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO qv_desk, qv_admin', current_schema());
    EXECUTE format('GRANT CREATE ON SCHEMA %I TO qv_admin', current_schema());
END $$;

-- Every table but the password table belongs to the administrator role and is read by
-- every role; every role writes the daily work, the administrator role alone the
-- operators, roles, branches, the organisation record and the server's own tables.
CREATE OR REPLACE FUNCTION qv_grant_session_rights() RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    t record;
BEGIN
    FOR t IN SELECT c.oid::regclass AS name, c.relname, c.relkind, pg_get_userbyid(c.relowner) AS owner
             FROM pg_class c
             WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'v', 'p')
               AND c.relname <> 'qv_password'
    LOOP
        IF t.owner <> 'qv_admin' THEN
            EXECUTE format('ALTER TABLE %s OWNER TO qv_admin', t.name);
        END IF;
        EXECUTE format('GRANT SELECT ON %s TO qv_desk', t.name);
        -- A view writes its tables with its owner's rights: it stays read-only for the desk.
        IF t.relkind <> 'v' AND t.relname NOT IN ('operator', 'role', 'operatorclass', 'domain')
           AND t.relname NOT LIKE 'qv\_%' THEN
            EXECUTE format('GRANT INSERT, UPDATE, DELETE, TRUNCATE ON %s TO qv_desk', t.name);
        END IF;
    END LOOP;
    -- Every desk renews the face-service signature at start-up, whatever its role.
    GRANT UPDATE (youtusignature, youtuexpirestime) ON domain TO qv_desk;
END $$;
SELECT qv_grant_session_rights();
REVOKE ALL ON qv_password FROM PUBLIC;

-- Audit rows name who wrote them: the server stamps that, no session changes it.
CREATE OR REPLACE FUNCTION qv_syslog_guard() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'no session may change syslog.masteraccount or syslog.mastername: the server writes them'
        USING ERRCODE = 'insufficient_privilege';
END $$;
CREATE OR REPLACE TRIGGER qv_syslog_guard BEFORE UPDATE OF masteraccount, mastername ON syslog
    FOR EACH ROW WHEN (qv_caller_account() IS NOT NULL) EXECUTE FUNCTION qv_syslog_guard();

-- A commit that changed the operators or their accounts is announced to every server,
-- whose sessions then read their operator again.
CREATE OR REPLACE FUNCTION qv_operators_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('qv_operators', '');
    RETURN NULL;
END $$;
CREATE OR REPLACE TRIGGER qv_operators_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON operator
    FOR EACH STATEMENT EXECUTE FUNCTION qv_operators_changed();
CREATE OR REPLACE TRIGGER qv_operators_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON qv_account
    FOR EACH STATEMENT EXECUTE FUNCTION qv_operators_changed();

-- The sessions of every server read their operator again: a restore brings its own.
SELECT pg_notify('qv_operators', '');
