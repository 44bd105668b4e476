-- sample.sql: SQL for the colouriser's golden test.
/* Tables and a query;
   keywords in any case. */
CREATE TABLE customers (
    id INTEGER PRIMARY KEY,
    name VARCHAR(100) NOT NULL,
    city varchar(50) DEFAULT 'Berlin'
);

select c.name, COUNT(*) AS orders
  FROM customers c
  Inner Join orders o ON o.customer_id = c.id
 WHERE c.city IN ('Berlin', 'Hamburg') AND o.total > 100.50
 GROUP BY c.name
 HAVING COUNT(*) >= 2 -- at least two
 ORDER BY orders DESC;

UPDATE customers SET name = 'O''Brien' WHERE id=7;
INSERT INTO customers VALUES (8, "quoted", NULL);--no blank
