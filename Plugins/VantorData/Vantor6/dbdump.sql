-- The database of the typical site.
-- Statements end with ";" at the end of a line; lines starting with "--" are comments.

CREATE TABLE system (
  filename VARCHAR(255) NOT NULL DEFAULT '',
  name VARCHAR(255) NOT NULL DEFAULT '',
  type VARCHAR(255) NOT NULL DEFAULT '',
  status INT NOT NULL DEFAULT 0,
  weight INT NOT NULL DEFAULT 0,
  info TEXT,
  PRIMARY KEY (filename)
) DEFAULT CHARSET=utf8;

CREATE TABLE variable (
  name VARCHAR(128) NOT NULL DEFAULT '',
  value LONGTEXT NOT NULL,
  PRIMARY KEY (name)
) DEFAULT CHARSET=utf8;

CREATE TABLE blocks (
  bid INT NOT NULL AUTO_INCREMENT,
  module VARCHAR(64) NOT NULL DEFAULT '',
  delta VARCHAR(32) NOT NULL DEFAULT '0',
  theme VARCHAR(64) NOT NULL DEFAULT '',
  status TINYINT NOT NULL DEFAULT 0,
  weight TINYINT NOT NULL DEFAULT 0,
  region VARCHAR(64) NOT NULL DEFAULT '',
  custom TINYINT NOT NULL DEFAULT 0,
  throttle TINYINT NOT NULL DEFAULT 0,
  visibility TINYINT NOT NULL DEFAULT 0,
  pages TEXT NOT NULL,
  title VARCHAR(64) NOT NULL DEFAULT '',
  cache TINYINT NOT NULL DEFAULT 1,
  PRIMARY KEY (bid)
) DEFAULT CHARSET=utf8;

CREATE TABLE users (
  uid INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(60) NOT NULL DEFAULT '',
  pass VARCHAR(32) NOT NULL DEFAULT '',
  mail VARCHAR(64) DEFAULT '',
  status TINYINT NOT NULL DEFAULT 0,
  init VARCHAR(64) DEFAULT '',
  created INT NOT NULL DEFAULT 0,
  PRIMARY KEY (uid),
  UNIQUE KEY name (name)
) DEFAULT CHARSET=utf8;

CREATE TABLE cache (
  cid VARCHAR(255) NOT NULL DEFAULT '',
  data LONGBLOB,
  PRIMARY KEY (cid)
) DEFAULT CHARSET=utf8;

CREATE TABLE menu_router (
  path VARCHAR(255) NOT NULL DEFAULT '',
  page_callback VARCHAR(255) NOT NULL DEFAULT '',
  title VARCHAR(255) NOT NULL DEFAULT '',
  module VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (path)
) DEFAULT CHARSET=utf8;

CREATE TABLE node (
  nid INT NOT NULL AUTO_INCREMENT,
  title VARCHAR(255) NOT NULL DEFAULT '',
  body LONGTEXT NOT NULL,
  status INT NOT NULL DEFAULT 1,
  promote INT NOT NULL DEFAULT 0,
  PRIMARY KEY (nid)
) DEFAULT CHARSET=utf8;

CREATE TABLE forum_board (
  name VARCHAR(64) NOT NULL DEFAULT '',
  description VARCHAR(255) NOT NULL DEFAULT '',
  weight INT NOT NULL DEFAULT 0,
  PRIMARY KEY (name)
) DEFAULT CHARSET=utf8;

-- The cache table once more, as the cache module of the dumped site made it: it exists.
CREATE TABLE cache (
  cid VARCHAR(255) NOT NULL DEFAULT '',
  data LONGBLOB,
  PRIMARY KEY (cid)
) DEFAULT CHARSET=utf8;

-- The required core modules, enabled.
INSERT INTO system (filename, name, type, status, weight, info) VALUES
  ('modules/system/system.module', 'system', 'module', 1, 0, 'a:0:{}'),
  ('modules/user/user.module', 'user', 'module', 1, 0, 'a:0:{}'),
  ('modules/node/node.module', 'node', 'module', 1, 0, 'a:0:{}');
INSERT INTO system (filename, name, type, status, weight, info) VALUES ('modules/forum/forum.module', 'forum', 'module', 0, 0, 'a:0:{}');

INSERT INTO variable (name, value) VALUES ('site_name', 's:13:"Typical Pages";');
INSERT INTO variable (name, value) VALUES ('site_frontpage', 's:4:"node";');

INSERT INTO node (nid, title, body, status, promote) VALUES
  (1, 'About us', '<p>Who we are and what we do.</p>', 1, 1),
  (2, 'Contact', '<p>Write to us; we answer within a day.</p>', 1, 1),
  (3, 'Café news',
      '<p>News of the week.</p>', 1, 0);

INSERT INTO forum_board (name, description, weight) VALUES
  ('General', 'Anything about the site', 0),
  ('Help', 'Questions and answers', 1);
